#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <QN/IChannelX.hpp>
#include <QN/OChannelX.hpp>
#include <QN/UniString.hpp>

// The strings of the monitoring cache's records: a u32 byte count (little-endian) and that many bytes of text,
// without a terminator.
//
// A text is written in UTF-8, an 8-bit code which has every character (the dialogs' texts stay in QN::String's
// code page): each text reads back as it was written, and two different texts are never stored alike. A surrogate
// without its pair, which UTF-8 has no sequence for, is written as the three bytes UTF-8 gives the code point of a
// character, so that it reads back whole too.
//
// Reading: bytes that are UTF-8 (with such surrogates) are read as UTF-8; any other bytes as Windows-1252, the
// code page in which earlier programs wrote every text, with '?' for each character it lacks. So a cache an
// earlier program wrote reads with every letter it kept: "Zürich" as "Zürich", "P-Łódź" (kept as "P-?ód?") as
// "P-?ód?". Only an earlier text whose bytes happen to be UTF-8 reads otherwise: one in which a letter of bytes
// C2 to F4 ("ÂÃÄ...ô") is followed by characters of bytes 80 to BF ("€‚ƒ...¿"), as "Ã©" reads as "é".
//
// Thread rules: any thread. The channels are the caller's.
namespace CacheRecord {

// Throws what the channel throws.
void WriteString(QN::OChannelX& channel, const QN::UniString& text);
// A string whose bytes end before its count throws QN::DataIntegrityException without a message. The count
// comes from the file: memory grows with the bytes that really arrive, never with the count alone.
QN::UniString ReadString(QN::IChannelX& channel);
// The text of a string's stored bytes, as ReadString reads it.
QN::UniString TextOf(std::string_view bytes);
// The stored bytes of a string of `count` bytes, its count read already, when they do not lie whole in the
// channel's memory: read into `spare` (whose memory is reused), as ReadBytes reads them.
std::string_view ReadBytesApart(QN::IChannelX& channel, uint32_t count, std::string& spare);

// The stored bytes of a string, as ReadString reads them: where they lie in the channel's memory when they lie
// there whole (valid until the channel's next call), else read into `spare` (whose memory is reused). Inline:
// a row record holds seven strings.
inline std::string_view ReadBytes(QN::IChannelX& channel, std::string& spare) {
  const uint32_t count = channel.ReadUInt();
  if (count == 0) return {};
  if (const std::byte* inPlace = channel.TakeInPlace(count)) return {reinterpret_cast<const char*>(inPlace), count};
  return ReadBytesApart(channel, count, spare);
}

}  // namespace CacheRecord
