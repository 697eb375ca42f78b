#pragma once

#include <cstdint>
#include <utility>

#include <IO/Socket/InternetAddress.hpp>

namespace IO::Socket {

// Where the TCP connections of this process go, and which are allowed:
//  - routes: a connection to an (address, port) with a route goes to 127.0.0.1 at the route's port
//    instead. This is the seam through which a simulated server puts real loopback listeners behind the
//    service ports it advertises (see IO::Socket::LoopbackListener). A route for the address 0.0.0.0 takes
//    that port on every address;
//  - loopback only: while set, a connection whose destination (after routing) lies outside 127.0.0.0/8 is
//    refused with QN::IOException, and names are resolved from the host table alone. It is set at start
//    when the environment variable OVC_LOOPBACK_ONLY is "1", as it is for every test.
//
// Thread rules: any thread.
class ConnectionPolicy {
 public:
  static void SetLoopbackOnly(bool loopbackOnly);
  static bool IsLoopbackOnly();

  static void AddRoute(const InternetAddress& address, uint16_t port, uint16_t loopbackPort);
  static void RemoveRoute(const InternetAddress& address, uint16_t port);

  // The address and port a connection to (address, port) goes to. Throws QN::IOException when the
  // destination is not allowed.
  static std::pair<InternetAddress, uint16_t> Destination(const InternetAddress& address, uint16_t port);
};

}  // namespace IO::Socket
