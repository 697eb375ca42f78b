#pragma once

#include <cstdint>

#include <IO/FileDescriptor.hpp>
#include <IO/Socket/InternetAddress.hpp>

namespace IO::Socket {

// A TCP connection, opened by the constructor and closed by Close() or destruction. The destination goes
// through IO::Socket::ConnectionPolicy (routes to loopback listeners, the loopback-only rule).
//
// Thread rules: one thread at a time.
class Socket {
 public:
  // A connection attempt that has not succeeded within this time fails.
  static constexpr int ConnectTimeoutMillis = 10000;

  // Throws QN::IOException when the connection is refused, not allowed, or times out.
  Socket(const InternetAddress& address, uint16_t port);

  bool IsConnected() const { return descriptor_.IsOpen(); }
  void Close() { descriptor_.Close(); }

 private:
  FileDescriptor descriptor_;
};

}  // namespace IO::Socket
