/*
 * Opens a TCP connection with a bounded wait: connect is started on a non-blocking socket, poll
 * waits for it to finish, and the socket's own error gives the outcome. The destination the policy
 * returns is the one connected to and named in failures, and it can differ from the address asked
 * for.
 */
#include <IO/Socket/Socket.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include <IO/Socket/ConnectionPolicy.hpp>
#include <QN/Exceptions.hpp>

namespace IO::Socket {
namespace {

[[noreturn]] void ThrowConnectFailure(const InternetAddress& address, uint16_t port, int error) {
  QN_THROW(QN::IOException, QN::UniString::Printf("Cannot connect to %T:%u: %s", address.GetHostAddress(),
                                                  static_cast<unsigned>(port), std::strerror(error)));
}

}  // namespace

Socket::Socket(const InternetAddress& address, uint16_t port) {
  auto [destination, destinationPort] = ConnectionPolicy::Destination(address, port);
  descriptor_ = FileDescriptor(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!descriptor_.IsOpen()) ThrowConnectFailure(destination, destinationPort, errno);
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(destinationPort);
  target.sin_addr.s_addr = htonl(destination.GetAddress());
  if (::connect(descriptor_.Get(), reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
    // EINPROGRESS means the attempt is under way; another error is final.
    if (errno != EINPROGRESS) ThrowConnectFailure(destination, destinationPort, errno);
    pollfd wait{descriptor_.Get(), POLLOUT, 0};
    int ready = ::poll(&wait, 1, ConnectTimeoutMillis);
    int error = ready == 0 ? ETIMEDOUT : 0;
    socklen_t length = sizeof error;
    // Poll also wakes for a refused connection, so readiness alone proves nothing. SO_ERROR holds
    // the result, 0 when connected.
    if (ready > 0) ::getsockopt(descriptor_.Get(), SOL_SOCKET, SO_ERROR, &error, &length);
    if (ready < 0) error = errno;
    if (error != 0) ThrowConnectFailure(destination, destinationPort, error);
  }
}

}  // namespace IO::Socket
