#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <IO/FileDescriptor.hpp>
#include <IO/Socket/InternetAddress.hpp>

namespace IO::Socket {

// A real TCP listener on 127.0.0.1 at a free port, for a simulated server whose service ports must accept
// connections. Advertise() routes connections to an (address, port) of the simulated world here (see
// IO::Socket::ConnectionPolicy); the routes go away with the listener.
//
// Connections complete in the kernel's backlog; nobody reads from them, which is all a connection test
// needs. CountConnections tells how many have arrived. A listener made with Mode::Refusing holds its port
// without listening, so every connection routed to it is refused at once and no other socket can take the
// port meanwhile: the stand-in for a service that is down.
//
// Thread rules: one thread at a time. The routes it adds are process-wide.
class LoopbackListener {
 public:
  enum class Mode { Accepting, Refusing };

  // Throws QN::IOException when no port can be bound.
  explicit LoopbackListener(Mode mode = Mode::Accepting);
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  uint16_t GetPort() const { return port_; }
  // Connections of this process to (address, port) reach this listener. The address 0.0.0.0 stands for any.
  void Advertise(const InternetAddress& address, uint16_t port);
  // How many connections have reached the listener so far (0 for a refusing one). Takes them from the backlog
  // and closes them.
  uint32_t CountConnections();

 private:
  FileDescriptor descriptor_;
  uint16_t port_ = 0;
  uint32_t connections_ = 0;
  std::vector<std::pair<InternetAddress, uint16_t>> advertised_;
};

}  // namespace IO::Socket
