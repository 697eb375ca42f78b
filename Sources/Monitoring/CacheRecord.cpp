#include "Monitoring/CacheRecord.hpp"

#include <string>
#include <vector>

#include <QN/BlockReading.hpp>
#include <QN/Exceptions.hpp>
#include <QN/String.hpp>

namespace CacheRecord {

QN::UniString StoredForm(const QN::UniString& text) { return QN::String(text).ToUniString(); }

StoredTextMatch::StoredTextMatch(const QN::UniString& text) : text_(text), stored_(StoredForm(text)) {}

bool StoredTextMatch::Matches(const QN::UniString& candidate) const {
  if (candidate == text_ || candidate == stored_) return true;
  // A stored form has a unit for each character of its text, so it is never longer than the text.
  return candidate.GetLength() >= stored_.GetLength() && StoredForm(candidate) == stored_;
}

void WriteString(QN::OChannelX& channel, const QN::UniString& text) {
  const QN::String bytes(text);
  channel.Write(static_cast<uint32_t>(bytes.GetLength()));
  channel.Write(bytes.GetBytes().data(), bytes.GetLength());
}

QN::UniString ReadString(QN::IChannelX& channel) {
  std::string spare;
  return QN::String::DecodeBytes(ReadBytes(channel, spare));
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
