#pragma once

#include <cstdint>

#include <QN/UniString.hpp>

namespace IO::Socket {

// An IPv4 address, with the host name it was found under when it came from a name.
//
// Name resolution (GetByName) asks the host table (IO::Socket::HostTable) first and the system's resolver
// only for names not in it; while connections are limited to this computer (see
// IO::Socket::ConnectionPolicy) the system's resolver is never asked, so tests send no query off the machine.
//
// Thread rules: one thread at a time (a value type). The static functions: any thread.
class InternetAddress {
 public:
  InternetAddress() = default;  // 0.0.0.0
  explicit InternetAddress(uint32_t address, QN::UniString hostName = {})
      : address_(address), hostName_(std::move(hostName)) {}

  // Whether the text is a dotted IPv4 address ("192.168.1.20": four decimal parts 0 to 255); when it is and
  // `address` is given, sets it.
  static bool ParseHostAddress(const QN::UniString& text, InternetAddress* address = nullptr);
  // Whether the text is a numeric address: a dotted IPv4 address, or an IPv6 address in colon form
  // (hexadecimal digits and colons, at least two colons, as "fe80::1"). This library holds IPv4 addresses
  // only, so GetByAddress refuses the colon form.
  static bool IsHostAddress(const QN::UniString& text);
  // The address of a dotted text; throws UnknownHostException for any other text, numeric or not.
  static InternetAddress GetByAddress(const QN::UniString& text);
  // The address of a host name (or of a dotted text), looked up as its key (IO::Socket::GetHostNameKey: one
  // trailing dot dropped, so "10.0.0.5." is 10.0.0.5 and "srv1." is looked up as "srv1"); the name as given is
  // kept as the host name. Throws UnknownHostException when it does not resolve.
  static InternetAddress GetByName(const QN::UniString& name);
  // This computer: its host name, with the loopback address unless the host table names another.
  static InternetAddress GetLocalHost();

  // The address in host byte order.
  uint32_t GetAddress() const { return address_; }
  QN::UniString GetHostAddress() const;
  // The name the address was found under; the dotted text when there is none.
  QN::UniString GetHostName() const;

  bool IsLoopbackAddress() const { return (address_ >> 24) == 127; }
  // 10.0.0.0/8, 172.16.0.0/12 or 192.168.0.0/16.
  bool IsPrivateAddress() const;

  // Compares the addresses only.
  bool operator==(const InternetAddress& other) const { return address_ == other.address_; }

 private:
  uint32_t address_ = 0;
  QN::UniString hostName_;
};

}  // namespace IO::Socket
