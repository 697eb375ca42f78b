#pragma once

#include <string>

#include <QN/IChannelX.hpp>
#include <QN/OChannelX.hpp>
#include <QN/UniString.hpp>

// The strings of the monitoring cache's records: a u32 byte count (little-endian) and that many bytes of
// 8-bit text in the code page of QN::String (Windows-1252), without a terminator.
//
// Thread rules: any thread. The channels are the caller's.
namespace CacheRecord {

// Throws what the channel throws.
void WriteString(QN::OChannelX& channel, const QN::UniString& text);
// A string whose bytes end before its count throws QN::DataIntegrityException without a message. The count
// comes from the file: memory grows with the bytes that really arrive, never with the count alone.
QN::UniString ReadString(QN::IChannelX& channel);
// The stored bytes of a string, as ReadString reads them, into `bytes` (whose memory is reused).
void ReadBytes(QN::IChannelX& channel, std::string& bytes);

}  // namespace CacheRecord
