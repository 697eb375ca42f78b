/*
 * Creates, parses, formats, hashes and stores identifiers, leaving random generation and text
 * conversion to libuuid. Every parsing overload ends in the string_view TryParse, which reports
 * bad text as an empty optional; Parse turns that into an exception. Write and Read move the bytes
 * raw, in array order, with no length or tag.
 */
#include <QN/Guid.hpp>

#include <uuid/uuid.h>

#include <cstring>

#include <QN/Exceptions.hpp>
#include <QN/Fnv1aHash.hpp>
#include <QN/IChannel.hpp>
#include <QN/OChannel.hpp>

namespace QN {

namespace {
constexpr size_t kTextLength = 36;
}  // namespace

Guid Guid::Generate() {
  Guid guid;
  uuid_generate_random(guid.bytes_.data());
  return guid;
}

std::optional<Guid> Guid::TryParse(std::string_view text) {
  // Braces are dropped only as a pair: 38 characters become 36, while 37 with a lone brace fail
  // the length check below.
  if (text.size() == kTextLength + 2 && text.front() == '{' && text.back() == '}') {
    text = text.substr(1, kTextLength);
  }
  if (text.size() != kTextLength) return std::nullopt;
  // uuid_parse needs a terminated string, which a view does not promise.
  char terminated[kTextLength + 1];
  std::memcpy(terminated, text.data(), kTextLength);
  terminated[kTextLength] = '\0';
  Guid guid;
  if (uuid_parse(terminated, guid.bytes_.data()) != 0) return std::nullopt;
  return guid;
}

std::optional<Guid> Guid::TryParse(const UniString& text) {
  // Non-ASCII characters become multi-byte sequences, which the parser rejects.
  return TryParse(text.ToUtf8());
}

Guid Guid::Parse(std::string_view text) {
  std::optional<Guid> guid = TryParse(text);
  if (!guid) QN_THROW(IllegalArgumentException, "Invalid Guid text.");
  return *guid;
}

Guid Guid::Parse(const UniString& text) { return Parse(text.ToUtf8()); }

UniString Guid::ToUniString() const { return UniString(std::string_view(ToString().GetBytes())); }

String Guid::ToString() const {
  char text[kTextLength + 1];
  uuid_unparse_upper(bytes_.data(), text);
  return String(text);
}

uint32_t Guid::GenerateHashValue() const {
  Fnv1aHash hash;
  for (uint8_t byte : bytes_) hash.Add(byte);
  return hash.Get();
}

int32_t Guid::Write(OChannel& channel) const { return channel.Write(bytes_.data(), bytes_.size()); }

int32_t Guid::Read(IChannel& channel) {
  // Read into a local first, so a failed read leaves the identifier unchanged.
  Bytes bytes;
  int32_t status = channel.Read(bytes.data(), bytes.size());
  if (status == ChannelStatus::OK) bytes_ = bytes;
  return status;
}

}  // namespace QN
