#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <QN/IChannelX.hpp>
#include <QN/OChannelX.hpp>
#include <QN/UniString.hpp>

// The strings of the monitoring cache's records: a u32 byte count (little-endian) and that many bytes of
// 8-bit text in the code page of QN::String (Windows-1252), without a terminator.
//
// Thread rules: any thread. The channels are the caller's.
namespace CacheRecord {

// The text as a string of the records keeps it: characters the code page lacks become '?'. A text read back
// from the cache is its own stored form, so a text read back and the text that was written have the same one:
// a cached row is found, and matched with a fresh one, by the stored forms of its texts.
QN::UniString StoredForm(const QN::UniString& text);

// Tells the texts that read back from the cache as one text does: the text itself, and every text of its
// stored form (a fresh row's id, and the same id read back with '?' for what the code page lacks).
//
// Thread rules: immutable.
class StoredTextMatch {
 public:
  explicit StoredTextMatch(const QN::UniString& text);
  // Whether `candidate` is the text or of its stored form. Cheap for the text itself and for a text that
  // cannot be of its stored form (shorter than it): a list of many rows is matched row by row.
  bool Matches(const QN::UniString& candidate) const;

 private:
  QN::UniString text_;
  QN::UniString stored_;
};

// Throws what the channel throws.
void WriteString(QN::OChannelX& channel, const QN::UniString& text);
// A string whose bytes end before its count throws QN::DataIntegrityException without a message. The count
// comes from the file: memory grows with the bytes that really arrive, never with the count alone.
QN::UniString ReadString(QN::IChannelX& channel);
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
