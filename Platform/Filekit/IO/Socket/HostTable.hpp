#pragma once

#include <optional>

#include <IO/Socket/InternetAddress.hpp>
#include <QN/UniString.hpp>

namespace IO::Socket {

// Host names that resolve without asking the system, e.g. "localhost" -> 127.0.0.1 or a simulated
// server's name. Names compare as the name system compares them (IO::Socket::IsSameHostName). Tests fill it;
// it is empty at start.
//
// Thread rules: any thread.
class HostTable {
 public:
  static void Add(const QN::UniString& name, const InternetAddress& address);
  static void Remove(const QN::UniString& name);
  static void Clear();
  static std::optional<InternetAddress> Find(const QN::UniString& name);
};

}  // namespace IO::Socket
