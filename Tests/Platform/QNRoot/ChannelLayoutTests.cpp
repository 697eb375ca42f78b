// The stored byte layouts, pinned byte for byte: one record of each kind (numbers of every width, bools, some
// of them written and read together, a string record, an identifier, nested versioned frames) and the throwing channels
// in both byte orders. Files written by any build must read in any other, so every way of writing them must give these
// bytes and every way of reading them must take them back: straight into memory, through a buffer small enough to split
// each value, and through a device that offers no memory of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <QN/BufferedIBinaryChannel.hpp>
#include <QN/BufferedOBinaryChannel.hpp>
#include <QN/ChannelStatus.hpp>
#include <QN/ClassInfo.hpp>
#include <QN/Guid.hpp>
#include <QN/IBinaryChannelUtilities.hpp>
#include <QN/IChannel.hpp>
#include <QN/IChannelAdapterForIBinaryChannel.hpp>
#include <QN/IChannelX.hpp>
#include <QN/InputFrame.hpp>
#include <QN/MemoryIBinaryChannel.hpp>
#include <QN/MemoryOBinaryChannel.hpp>
#include <QN/OBinaryChannelUtilities.hpp>
#include <QN/OChannel.hpp>
#include <QN/OChannelAdapterForOBinaryChannel.hpp>
#include <QN/OChannelX.hpp>
#include <QN/OutputFrame.hpp>
#include <QN/UniString.hpp>

#include "RecordDevices.hpp"

namespace QN {
namespace {

std::vector<std::byte> FromHex(const std::string& hex) {
  std::vector<std::byte> bytes;
  for (size_t i = 0; i < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    bytes.push_back(static_cast<std::byte>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return bytes;
}

// clang-format off
const std::string kRecordHex =
    "FF"                                                  // int8 -1
    "34 12"                                               // uint16 0x1234
    "FE FF FF FF"                                         // int32 -2
    "08 07 06 05 04 03 02 01"                             // uint64 0x0102030405060708
    "00 00 C0 3F"                                         // float 1.5
    "00 00 00 00 00 00 00 C0"                             // double -2.0
    "01 00"                                               // true, false
    "04 00 00 00 5A 00 FC 00 3D D8 00 DE"                 // string record u"Zü😀": 4 units
    "6B 29 FC 40 CA 47 10 67 B3 1D 00 DD 01 06 62 DA"     // Guid, in the order of its text
    "51 4E 46 52 05 00 00 00 4F 00 75 00 74 00 65 00 72 00 02 00 03 00 1B 00 00 00"  // "Outer" 2.3, 27 bytes
    "07 00 00 00"                                         //   int32 7
    "51 4E 46 52 02 00 00 00 49 00 6E 00 01 00 00 00 02 00 00 00"  //   "In" 1.0, 2 bytes
    "EF BE"                                               //     uint16 0xBEEF
    "09";                                                 //   uint8 9
// clang-format on

const ClassInfo outerInfo("Outer", ClassVersion(2, 3));
const ClassInfo innerInfo("In", ClassVersion(1, 0));
const char* const kGuidText = "6B29FC40-CA47-1067-B31D-00DD010662DA";

int32_t WriteRecord(OChannel& channel) {
  int32_t status = 0;
  auto step = [&status](int32_t result) {
    if (status == 0) status = result;
  };
  step(channel.Write(int8_t{-1}));
  step(channel.Write(uint16_t{0x1234}));
  step(channel.Write(int32_t{-2}));
  step(channel.Write(uint64_t{0x0102030405060708}));
  step(channel.WriteValues(1.5f, -2.0, true, false));
  step(UniString(u"Zü😀").Write(channel));
  step(Guid::Parse(kGuidText).Write(channel));
  OutputFrame outer(channel, outerInfo);
  step(channel.Write(int32_t{7}));
  {
    OutputFrame inner(channel, innerInfo);
    step(inner.Finish(channel.Write(uint16_t{0xBEEF})));
  }
  step(channel.Write(uint8_t{9}));
  step(outer.Close());
  return status;
}

void ExpectRecord(IChannel& channel) {
  int8_t i8 = 0;
  uint16_t u16 = 0;
  int32_t i32 = 0;
  uint64_t u64 = 0;
  float f = 0;
  double d = 0;
  bool yes = false;
  bool no = true;
  UniString text;
  Guid guid;
  EXPECT_EQ(channel.Read(i8), 0);
  EXPECT_EQ(channel.Read(u16), 0);
  EXPECT_EQ(channel.Read(i32), 0);
  EXPECT_EQ(channel.Read(u64), 0);
  EXPECT_EQ(channel.ReadValues(f, d, yes, no), 0);
  EXPECT_EQ(text.Read(channel), 0);
  EXPECT_EQ(guid.Read(channel), 0);
  EXPECT_EQ(i8, -1);
  EXPECT_EQ(u16, 0x1234);
  EXPECT_EQ(i32, -2);
  EXPECT_EQ(u64, 0x0102030405060708u);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(d, -2.0);
  EXPECT_TRUE(yes);
  EXPECT_FALSE(no);
  EXPECT_EQ(text.GetContent(), u"Zü😀");
  EXPECT_EQ(guid, Guid::Parse(kGuidText));

  InputFrame outer(channel, outerInfo);
  ASSERT_EQ(outer.GetStatus(), 0);
  EXPECT_EQ(outer.GetMajorVersion(), 2);
  EXPECT_EQ(outer.GetMinorVersion(), 3);
  EXPECT_EQ(channel.Read(i32), 0);
  EXPECT_EQ(i32, 7);
  {
    InputFrame inner(channel, innerInfo);
    ASSERT_EQ(inner.GetStatus(), 0);
    EXPECT_EQ(channel.Read(u16), 0);
    EXPECT_EQ(inner.Finish(0), 0);
    EXPECT_EQ(u16, 0xBEEF);
  }
  uint8_t u8 = 0;
  EXPECT_EQ(channel.Read(u8), 0);
  EXPECT_EQ(u8, 9);
  EXPECT_EQ(outer.Finish(0), 0);
  EXPECT_EQ(channel.Read(u8), ChannelStatus::EndOfInput) << "the record ends where its bytes end";
}

TEST(ChannelLayoutTest, EveryWriterGivesTheDocumentedRecordBytes) {
  const std::vector<std::byte> expected = FromHex(kRecordHex);
  {
    SCOPED_TRACE("into memory");
    MemoryOBinaryChannel memory;
    OChannelAdapterForOBinaryChannel channel(memory);
    ASSERT_EQ(WriteRecord(channel), 0);
    EXPECT_EQ(std::vector<std::byte>(memory.GetContent().begin(), memory.GetContent().end()), expected);
  }
  for (size_t bufferSize : {1, 3, 7, 1024}) {
    SCOPED_TRACE("through a buffer of " + std::to_string(bufferSize));
    MemoryOBinaryChannel memory;
    BufferedOBinaryChannel buffered(memory, bufferSize);
    OChannelAdapterForOBinaryChannel channel(buffered);
    ASSERT_EQ(WriteRecord(channel), 0);
    ASSERT_EQ(channel.Flush(), 0);
    EXPECT_EQ(std::vector<std::byte>(memory.GetContent().begin(), memory.GetContent().end()), expected);
  }
  {
    SCOPED_TRACE("to a device of its own");
    channeltest::LimitedOChannel channel(expected.size(), ChannelStatus::DeviceError);
    ASSERT_EQ(WriteRecord(channel), 0);
    EXPECT_EQ(channel.bytes, expected);
  }
}

TEST(ChannelLayoutTest, EveryReaderTakesTheDocumentedRecordBytes) {
  const std::vector<std::byte> bytes = FromHex(kRecordHex);
  {
    SCOPED_TRACE("from memory");
    MemoryIBinaryChannel memory(bytes);
    IChannelAdapterForIBinaryChannel channel(memory);
    ExpectRecord(channel);
  }
  for (size_t bufferSize : {1, 3, 7, 1024}) {
    SCOPED_TRACE("through a buffer of " + std::to_string(bufferSize));
    MemoryIBinaryChannel memory(bytes);
    BufferedIBinaryChannel buffered(memory, bufferSize);
    IChannelAdapterForIBinaryChannel channel(buffered);
    ExpectRecord(channel);
  }
  {
    SCOPED_TRACE("from a device of its own, a byte at a time");
    channeltest::RecordingIChannel channel(bytes, 1);
    ExpectRecord(channel);
  }
}

// A reader of records asks whether the input has ended between two records; asking takes no byte.
TEST(ChannelLayoutTest, TheBufferedReaderTellsTheEndWithoutTakingABite) {
  const std::vector<std::byte> bytes{std::byte{1}, std::byte{2}, std::byte{3}, std::byte{4}, std::byte{5}};
  for (size_t bufferSize : {1, 2, 5, 64}) {
    SCOPED_TRACE(bufferSize);
    MemoryIBinaryChannel memory(bytes);
    BufferedIBinaryChannel buffered(memory, bufferSize);
    std::vector<std::byte> read;
    while (!buffered.IsAtEnd()) {
      std::byte byte{};
      ASSERT_EQ(buffered.Read(&byte, 1), 1u);
      read.push_back(byte);
    }
    EXPECT_EQ(read, bytes);
    EXPECT_TRUE(buffered.IsAtEnd());
  }
}

// Asking the buffered reader for the end between two records reads its next block; a value channel reading
// through it takes the new block, and only it, even when that block is shorter than the one before.
TEST(ChannelLayoutTest, AskingForTheEndBetweenRecordsKeepsTheValueChannelOnTheBlockItHolds) {
  std::vector<std::byte> bytes;
  for (int i = 1; i <= 10; ++i) bytes.push_back(std::byte(i));
  for (size_t bufferSize : {3, 4, 8}) {
    SCOPED_TRACE(bufferSize);
    MemoryIBinaryChannel memory(bytes);
    BufferedIBinaryChannel buffered(memory, bufferSize);
    IChannelAdapterForIBinaryChannel channel(buffered);
    std::vector<uint16_t> values;
    while (!buffered.IsAtEnd()) {
      uint16_t value = 0;
      ASSERT_EQ(channel.Read(value), ChannelStatus::OK);
      values.push_back(value);
    }
    EXPECT_EQ(values, (std::vector<uint16_t>{0x0201, 0x0403, 0x0605, 0x0807, 0x0A09}));
    uint16_t past = 0;
    EXPECT_EQ(channel.Read(past), ChannelStatus::EndOfInput);
  }
}

// The throwing channels: numbers in the protocol's order, a bool, and UTF-8 texts with a length and with a
// terminating zero.
void WriteValues(OChannelX& channel) {
  channel.Write(uint32_t{0x01020304});
  channel.Write(int16_t{-2});
  channel.Write(1.0);
  channel.Write(true);
  OBinaryChannelUtilities::WriteUniStringAsUTF8(channel, UniString(u"Zü"), UTF8Serialization::WithLength, false);
  OBinaryChannelUtilities::WriteUniStringAsUTF8(channel, UniString("ab"), UTF8Serialization::ZeroTerminated, false);
}

void ExpectValues(IChannelX& channel) {
  EXPECT_EQ(channel.ReadUInt(), 0x01020304u);
  EXPECT_EQ(channel.ReadShort(), -2);
  EXPECT_EQ(channel.Read<double>(), 1.0);
  EXPECT_TRUE(channel.ReadBool());
  EXPECT_EQ(IBinaryChannelUtilities::ReadUniStringAsUTF8(channel, UTF8Serialization::WithLength, false, true),
            UniString(u"Zü"));
  EXPECT_EQ(IBinaryChannelUtilities::ReadUniStringAsUTF8(channel, UTF8Serialization::ZeroTerminated, false, true),
            UniString("ab"));
  EXPECT_TRUE(channel.ReadToEnd().empty());
}

TEST(ChannelLayoutTest, ThrowingChannelsKeepTheirBytesInBothOrders) {
  struct Case {
    const char* name;
    const ProtocolX& out;
    const ProtocolX& in;
    std::string hex;
  } cases[] = {
      {"files, little-endian", GetBinOProtocolX(), GetBinIProtocolX(),
       "04 03 02 01 FE FF 00 00 00 00 00 00 F0 3F 01 03 00 00 00 5A C3 BC 61 62 00"},
      {"messages, big-endian", GetNetworkByteOrderOProtocolX(), GetNetworkByteOrderIProtocolX(),
       "01 02 03 04 FF FE 3F F0 00 00 00 00 00 00 01 00 00 00 03 5A C3 BC 61 62 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::byte> expected = FromHex(c.hex);
    for (size_t bufferSize : {0, 1, 3, 1024}) {
      SCOPED_TRACE("buffer " + std::to_string(bufferSize));
      MemoryOBinaryChannel memory;
      std::unique_ptr<BufferedOBinaryChannel> buffered;
      if (bufferSize > 0) buffered = std::make_unique<BufferedOBinaryChannel>(memory, bufferSize);
      OChannelX writer(buffered ? static_cast<OBinaryChannel&>(*buffered) : memory, c.out);
      WriteValues(writer);
      writer.Flush();
      EXPECT_EQ(std::vector<std::byte>(memory.GetContent().begin(), memory.GetContent().end()), expected);

      MemoryIBinaryChannel source(expected);
      std::unique_ptr<BufferedIBinaryChannel> bufferedSource;
      if (bufferSize > 0) bufferedSource = std::make_unique<BufferedIBinaryChannel>(source, bufferSize);
      IChannelX reader(bufferedSource ? static_cast<IBinaryChannel&>(*bufferedSource) : source, c.in);
      ExpectValues(reader);
    }
  }
}

}  // namespace
}  // namespace QN
