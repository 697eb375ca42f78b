/*
 * Reduces a host name to a comparison key. The forms are tried in order: IPv4, then IPv6, then a
 * plain name in lower case, so different spellings of an address meet in one canonical text.
 */
#include <IO/Socket/HostName.hpp>

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include <IO/Socket/InternetAddress.hpp>

namespace IO::Socket {
namespace {

// The canonical text of an IPv6 address in colon form, with or without brackets; none for any other text.
std::optional<std::u16string> CanonicalIPv6(std::u16string_view text) {
  if (text.size() > 2 && text.front() == u'[' && text.back() == u']') text = text.substr(1, text.size() - 2);
  // Must come before the narrowing to char below, which would cut U+0131 to 0x31 and read it as
  // the digit '1'.
  if (text.empty() || text.size() >= INET6_ADDRSTRLEN ||
      std::any_of(text.begin(), text.end(), [](char16_t c) { return c > 0x7F; })) {
    return std::nullopt;
  }
  const std::string ascii(text.begin(), text.end());
  std::array<unsigned char, 16> bytes{};
  std::array<char, INET6_ADDRSTRLEN> canonical{};
  if (::inet_pton(AF_INET6, ascii.c_str(), bytes.data()) != 1 ||
      ::inet_ntop(AF_INET6, bytes.data(), canonical.data(), canonical.size()) == nullptr) {
    return std::nullopt;
  }
  const std::string result(canonical.data());
  return std::u16string(result.begin(), result.end());
}

}  // namespace

QN::UniString GetHostNameKey(const QN::UniString& host) {
  std::u16string text = host.GetContent();
  // Drops a single dot, and leaves the text "." as it is rather than making it empty.
  if (text.size() > 1 && text.back() == u'.') text.pop_back();
  InternetAddress ipv4;
  if (InternetAddress::ParseHostAddress(QN::UniString(text), &ipv4)) return ipv4.GetHostAddress();
  if (std::optional<std::u16string> ipv6 = CanonicalIPv6(text)) return QN::UniString(std::move(*ipv6));
  for (char16_t& c : text) {
    // Changes A to Z only; a Unicode case mapping could make distinct names equal.
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return QN::UniString(std::move(text));
}

bool IsSameHostName(const QN::UniString& first, const QN::UniString& second) {
  // Identical texts need no key.
  return first == second || GetHostNameKey(first) == GetHostNameKey(second);
}

}  // namespace IO::Socket
