/*
 * Opens a non-blocking TCP socket on a loopback port the kernel picks, and has the connection
 * policy send chosen destinations to it. The constructor learns the port that Advertise later
 * hands to the policy, and the destructor removes the routes recorded in advertised_.
 */
#include <IO/Socket/LoopbackListener.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <IO/Socket/ConnectionPolicy.hpp>
#include <QN/Exceptions.hpp>

namespace IO::Socket {

LoopbackListener::LoopbackListener(Mode mode) {
  descriptor_ = FileDescriptor(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port in address is 0, so bind lets the kernel choose one; getsockname then writes the
  // choice back.
  if (!descriptor_.IsOpen() || ::bind(descriptor_.Get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      (mode == Mode::Accepting && ::listen(descriptor_.Get(), SOMAXCONN) != 0) ||
      ::getsockname(descriptor_.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    QN_THROW(QN::IOException, "Cannot listen on the loopback address.");
  }
  port_ = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener() {
  for (const auto& [address, port] : advertised_) ConnectionPolicy::RemoveRoute(address, port);
}

void LoopbackListener::Advertise(const InternetAddress& address, uint16_t port) {
  ConnectionPolicy::AddRoute(address, port, port_);
  advertised_.emplace_back(address, port);
}

uint32_t LoopbackListener::CountConnections() {
  for (;;) {
    FileDescriptor connection(::accept4(descriptor_.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    // On a non-blocking socket an empty backlog makes accept4 fail rather than wait, which ends
    // the count.
    if (!connection.IsOpen()) return connections_;
    ++connections_;
  }
}

}  // namespace IO::Socket
