#include "Monitoring/CacheRecord.hpp"

#include <string>
#include <vector>

#include <QN/BlockReading.hpp>
#include <QN/Exceptions.hpp>
#include <QN/String.hpp>

namespace CacheRecord {

void WriteString(QN::OChannelX& channel, const QN::UniString& text) {
  const QN::String bytes(text);
  channel.Write(static_cast<uint32_t>(bytes.GetLength()));
  channel.Write(bytes.GetBytes().data(), bytes.GetLength());
}

QN::UniString ReadString(QN::IChannelX& channel) {
  const uint32_t count = channel.ReadUInt();
  std::vector<std::byte> bytes;
  try {
    QN::ReadBlockGrowing(bytes, count, [&](std::byte* data, size_t size) {
      channel.Read(data, size);
      return 0;
    });
  } catch (const QN::DataIntegrityException&) {
    // The channel ran dry before the count: the record is damaged, whatever the channel said.
    throw QN::DataIntegrityException();
  }
  return QN::String(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size())).ToUniString();
}

}  // namespace CacheRecord
