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
// Connections complete in the kernel's backlog; nobody accepts them or reads from them, which is all a
// connection test needs. A listener that should refuse connections is simply destroyed.
//
// Thread rules: one thread at a time. The routes it adds are process-wide.
class LoopbackListener {
 public:
  // Throws QN::IOException when no port can be bound.
  LoopbackListener();
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  uint16_t GetPort() const { return port_; }
  // Connections of this process to (address, port) reach this listener. The address 0.0.0.0 stands for any.
  void Advertise(const InternetAddress& address, uint16_t port);

 private:
  FileDescriptor descriptor_;
  uint16_t port_ = 0;
  std::vector<std::pair<InternetAddress, uint16_t>> advertised_;
};

}  // namespace IO::Socket
