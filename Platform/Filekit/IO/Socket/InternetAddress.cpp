/*
 * Converts between text, host names and IPv4 addresses held as one 32-bit number. GetByName works
 * in stages: the name's key is tried as a dotted address, then the host table is asked, and the
 * system's resolver comes last, only when the policy allows it. One strict parser serves the text
 * checks and both lookups, so they agree on what a dotted address is.
 */
#include <IO/Socket/InternetAddress.hpp>

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include <IO/Socket/ConnectionPolicy.hpp>
#include <IO/Socket/HostName.hpp>
#include <IO/Socket/HostTable.hpp>
#include <IO/Socket/UnknownHostException.hpp>

namespace IO::Socket {

bool InternetAddress::ParseHostAddress(const QN::UniString& text, InternetAddress* address) {
  const std::u16string& content = text.GetContent();
  uint32_t value = 0;
  size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at >= content.size() || content[at] != u'.') return false;
      ++at;
    }
    uint32_t number = 0;
    size_t digits = 0;
    // At most three digits are taken, so number cannot pass 999 or overflow. A fourth digit stays
    // unread and fails the dot check or the end check.
    while (at < content.size() && content[at] >= u'0' && content[at] <= u'9' && digits < 3) {
      number = number * 10 + static_cast<uint32_t>(content[at] - u'0');
      ++at;
      ++digits;
    }
    if (digits == 0 || number > 255) return false;
    value = (value << 8) | number;
  }
  if (at != content.size()) return false;
  if (address != nullptr) *address = InternetAddress(value);
  return true;
}

bool InternetAddress::IsHostAddress(const QN::UniString& text) {
  if (ParseHostAddress(text)) return true;
  const std::u16string& content = text.GetContent();
  auto colonForm = [](char16_t c) {
    return c == u':' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
  };
  return std::all_of(content.begin(), content.end(), colonForm) &&
         std::count(content.begin(), content.end(), u':') >= 2;
}

InternetAddress InternetAddress::GetByAddress(const QN::UniString& text) {
  InternetAddress address;
  if (!ParseHostAddress(text, &address)) QN_THROW(UnknownHostException, QN::UniString(u"Not an address: ") + text);
  return address;
}

InternetAddress InternetAddress::GetByName(const QN::UniString& name) {
  // The name is looked up as its key reads it (the host table keys the name itself), so that names that compare
  // as one host reach one host.
  const QN::UniString key = GetHostNameKey(name);
  InternetAddress address;
  if (ParseHostAddress(key, &address)) return address;
  // Only the address is taken from the table's entry; the host name is the caller's own spelling.
  if (std::optional<InternetAddress> known = HostTable::Find(name)) return InternetAddress(known->GetAddress(), name);
  // This test follows the table lookup, so names in the table still resolve under the
  // loopback-only policy.
  if (ConnectionPolicy::IsLoopbackOnly() || key.IsEmpty()) {
    QN_THROW(UnknownHostException, QN::UniString(u"Unknown host: ") + name);
  }
  addrinfo hints{};
  // Asking for AF_INET alone is what makes the cast to sockaddr_in below valid.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(key.ToUtf8().c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
    QN_THROW(UnknownHostException, QN::UniString(u"Unknown host: ") + name);
  }
  std::unique_ptr<addrinfo, void (*)(addrinfo*)> owner(found, ::freeaddrinfo);
  const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  return InternetAddress(ntohl(ipv4->sin_addr.s_addr), name);
}

InternetAddress InternetAddress::GetLocalHost() {
  char name[256] = {};
  // The last byte is held back and stays zero, so a truncated name is still terminated.
  if (::gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
  QN::UniString hostName(name[0] != '\0' ? name : "localhost");
  std::optional<InternetAddress> known = HostTable::Find(hostName);
  return InternetAddress(known ? known->GetAddress() : 0x7F000001u, hostName);
}

QN::UniString InternetAddress::GetHostAddress() const {
  return QN::UniString::Printf("%u.%u.%u.%u", (address_ >> 24) & 0xFF, (address_ >> 16) & 0xFF, (address_ >> 8) & 0xFF,
                               address_ & 0xFF);
}

QN::UniString InternetAddress::GetHostName() const { return hostName_.IsEmpty() ? GetHostAddress() : hostName_; }

bool InternetAddress::IsPrivateAddress() const {
  // The /12 block is compared on its top 12 bits: (172 << 4) | 1 is 2753, which covers 172.16 to
  // 172.31.
  return (address_ >> 24) == 10 || (address_ >> 20) == ((172u << 4) | 1) || (address_ >> 16) == ((192u << 8) | 168);
}

}  // namespace IO::Socket
