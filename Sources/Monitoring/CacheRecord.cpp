#include "Monitoring/CacheRecord.hpp"

#include <optional>
#include <string>
#include <vector>

#include <QN/BlockReading.hpp>
#include <QN/Exceptions.hpp>
#include <QN/String.hpp>

namespace CacheRecord {
namespace {

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Appends the UTF-8 sequence of `c`, a surrogate without its pair included.
void AppendUtf8(std::string& out, char32_t c) {
  const auto byte = [&out](char32_t b) { out.push_back(static_cast<char>(b)); };
  if (c < 0x80) {
    byte(c);
  } else if (c < 0x800) {
    byte(0xC0 | (c >> 6));
    byte(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    byte(0xE0 | (c >> 12));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  } else {
    byte(0xF0 | (c >> 18));
    byte(0x80 | ((c >> 12) & 0x3F));
    byte(0x80 | ((c >> 6) & 0x3F));
    byte(0x80 | (c & 0x3F));
  }
}

std::string Utf8Of(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00));
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
  }
}

// The text of bytes that are UTF-8 as Utf8Of writes it; none for any other bytes: a sequence cut short, too long
// for its code point or past U+10FFFF, and the two three-byte surrogates of a pair, which Utf8Of writes as one
// four-byte sequence.
std::optional<std::u16string> FromUtf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i++]);
    if (lead < 0x80) {
      out.push_back(lead);
      continue;
    }
    // The count of bytes that follow the lead, and the least code point of that length.
    size_t following = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      following = 1;
      least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      following = 2;
      least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      following = 3;
      least = 0x10000;
    } else {
      return std::nullopt;
    }
    if (bytes.size() - i < following) return std::nullopt;
    char32_t c = lead & (0x3F >> following);
    for (size_t end = i + following; i < end; ++i) {
      const auto next = static_cast<unsigned char>(bytes[i]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (next & 0x3F);
    }
    if (c < least || c > 0x10FFFF) return std::nullopt;
    if (IsLowSurrogate(c) && !out.empty() && IsHighSurrogate(out.back())) return std::nullopt;
    AppendUtf16(out, c);
  }
  return out;
}

}  // namespace

void WriteString(QN::OChannelX& channel, const QN::UniString& text) {
  const std::string bytes = Utf8Of(text.GetContent());
  channel.Write(static_cast<uint32_t>(bytes.size()));
  channel.Write(bytes.data(), bytes.size());
}

QN::UniString ReadString(QN::IChannelX& channel) {
  std::string spare;
  return TextOf(ReadBytes(channel, spare));
}

QN::UniString TextOf(std::string_view bytes) {
  if (std::optional<std::u16string> text = FromUtf8(bytes)) return QN::UniString(std::move(*text));
  return QN::String::DecodeBytes(bytes);
}

std::string_view ReadBytesApart(QN::IChannelX& channel, uint32_t count, std::string& spare) {
  // Nearly every string of a cache is short: those are read straight into `spare`, the rest into a buffer
  // that grows with the bytes really there.
  constexpr uint32_t kShort = 256;
  std::vector<std::byte> longBytes;
  try {
    if (count <= kShort) {
      spare.resize(count);
      channel.Read(spare.data(), count);
      return spare;
    }
    QN::ReadBlockGrowing(longBytes, count, [&](std::byte* data, size_t size) {
      channel.Read(data, size);
      return 0;
    });
  } catch (const QN::DataIntegrityException&) {
    // The channel ran dry before the count: the record is damaged, whatever the channel said.
    throw QN::DataIntegrityException();
  }
  spare.assign(reinterpret_cast<const char*>(longBytes.data()), longBytes.size());
  return spare;
}

}  // namespace CacheRecord
