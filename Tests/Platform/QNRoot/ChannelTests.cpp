/*
 * Checks that numbers, blocks and UTF-8 texts survive the way out and back through the throwing
 * channels, and that bad input ends in an exception with the right status. A value goes from
 * OChannelX, which puts it in its protocol's byte order, to a binary channel in memory, behind a
 * buffer or in a recording double; IChannelX takes the same path back. The doubles sit at the far
 * end and note sizes and counts, so tests can judge how bytes were asked for or delivered.
 * Buffered writers hold bytes back, so a target must outlive them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <QN/BufferedIBinaryChannel.hpp>
#include <QN/BufferedOBinaryChannel.hpp>
#include <QN/ChannelStatus.hpp>
#include <QN/Exceptions.hpp>
#include <QN/IBinaryChannelUtilities.hpp>
#include <QN/IChannelX.hpp>
#include <QN/MemoryIBinaryChannel.hpp>
#include <QN/MemoryOBinaryChannel.hpp>
#include <QN/OBinaryChannelUtilities.hpp>
#include <QN/OChannelX.hpp>

namespace QN {
namespace {

std::vector<uint8_t> BytesOf(const MemoryOBinaryChannel& channel) {
  const auto* first = reinterpret_cast<const uint8_t*>(channel.GetBuffer());
  return std::vector<uint8_t>(first, first + channel.GetSize());
}

// A source over fixed bytes that hands out at most `trickle` bytes per read and remembers the largest
// request, which is what a reader allocated for it.
class RecordingSource : public IBinaryChannel {
 public:
  explicit RecordingSource(std::vector<uint8_t> bytes, size_t trickle = SIZE_MAX)
      : bytes_(std::move(bytes)), trickle_(trickle) {}
  // The count is the smallest of the request, the trickle and what is left, so position_ never
  // passes the end and the subtraction can't wrap. With 100 bytes and a trickle of 7 there come
  // fourteen reads of 7, one of 2, then 0 for the end of input.
  size_t Read(void* data, size_t size) override {
    largestRequest = std::max(largestRequest, size);
    ++reads;
    size_t count = std::min({size, trickle_, bytes_.size() - position_});
    if (count > 0) std::memcpy(data, bytes_.data() + position_, count);
    position_ += count;
    return count;
  }
  size_t largestRequest = 0;
  size_t reads = 0;

 private:
  std::vector<uint8_t> bytes_;
  size_t trickle_;
  size_t position_ = 0;
};

// A target that records the size of every write and can be told to fail.
class RecordingTarget : public OBinaryChannel {
 public:
  // A refused write throws before it is recorded, so writes and bytes hold just what was accepted.
  void Write(const void* data, size_t size) override {
    if (failWith != 1) throw IOException("Disk full.", __FILE__, __LINE__, failWith);
    writes.push_back(size);
    const auto* first = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), first, first + size);
  }
  void Flush() override { ++flushes; }
  std::vector<size_t> writes;
  std::vector<uint8_t> bytes;
  int flushes = 0;
  // 1 means that writes succeed; another value becomes the ID of the exception thrown, such as
  // -42.
  int32_t failWith = 1;
};

// Writes one value and reads it back through a separate protocol for each direction, which must
// agree on byte order. The size check catches a wrong width that a matching reader would hide; its
// failure leaves just this helper, and the caller goes on with its next type.
template <typename T>
void ExpectNumberRoundTrip(const ProtocolX& out, const ProtocolX& in, T value) {
  MemoryOBinaryChannel memory;
  OChannelX writer(memory, out);
  writer.Write(value);
  ASSERT_EQ(memory.GetSize(), sizeof(T));
  MemoryIBinaryChannel source(memory.GetContent());
  IChannelX reader(source, in);
  EXPECT_EQ(reader.Read<T>(), value);
}

TEST(ChannelXTest, NumbersRoundTripInBothByteOrders) {
  for (const ProtocolX* protocol : {&GetBinOProtocolX(), &GetNetworkByteOrderOProtocolX()}) {
    SCOPED_TRACE(protocol->GetByteOrder() == ByteOrder::BigEndian ? "network order" : "binary order");
    const ProtocolX& in =
        protocol->GetByteOrder() == ByteOrder::BigEndian ? GetNetworkByteOrderIProtocolX() : GetBinIProtocolX();
    ExpectNumberRoundTrip<int8_t>(*protocol, in, -128);
    ExpectNumberRoundTrip<uint8_t>(*protocol, in, 255);
    ExpectNumberRoundTrip<int16_t>(*protocol, in, -12345);
    ExpectNumberRoundTrip<uint16_t>(*protocol, in, 0xBEEF);
    ExpectNumberRoundTrip<int32_t>(*protocol, in, std::numeric_limits<int32_t>::min());
    ExpectNumberRoundTrip<uint32_t>(*protocol, in, 0xDEADBEEF);
    ExpectNumberRoundTrip<int64_t>(*protocol, in, -0x0123456789ABCDEF);
    ExpectNumberRoundTrip<uint64_t>(*protocol, in, 0xFEDCBA9876543210u);
    ExpectNumberRoundTrip<double>(*protocol, in, -1234.5e-67);
    ExpectNumberRoundTrip<float>(*protocol, in, 3.25f);
  }
}

// A round trip can't notice when both sides swap alike, so the bytes themselves are pinned.
// 0x01020304 becomes 04 03 02 01 or 01 02 03 04, and 0xABCD becomes CD AB or AB CD, while a bool
// is one byte in both orders.
TEST(ChannelXTest, ByteOrderDecidesTheBytes) {
  struct Case {
    const ProtocolX& protocol;
    std::vector<uint8_t> expected;
  } cases[] = {
      {GetBinOProtocolX(), {0x04, 0x03, 0x02, 0x01, 0x01, 0x00, 0xCD, 0xAB}},
      {GetNetworkByteOrderOProtocolX(), {0x01, 0x02, 0x03, 0x04, 0x01, 0x00, 0xAB, 0xCD}},
  };
  for (const auto& c : cases) {
    MemoryOBinaryChannel memory;
    OChannelX channel(memory, c.protocol);
    channel.Write(uint32_t{0x01020304});
    channel.Write(true);
    channel.Write(false);
    channel.Write(uint16_t{0xABCD});
    EXPECT_EQ(BytesOf(memory), c.expected);
  }
}

TEST(ChannelXTest, ReadFailuresThrowWithTheirStatus) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t expected;
  } cases[] = {
      {"int cut short", {0x01, 0x02, 0x03}, ChannelStatus::EndOfInput},
      {"bool of 2", {0x02, 0x00, 0x00, 0x00}, ChannelStatus::DamagedData},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSource source(c.bytes);
    IChannelX channel(source);
    try {
      if (c.bytes.size() == 3) {
        channel.ReadInt();
      } else {
        channel.ReadBool();
      }
      ADD_FAILURE() << "no exception";
    } catch (const DataIntegrityException& e) {
      EXPECT_EQ(e.GetID(), c.expected);
    }
  }
  RecordingSource empty({});
  IChannelX closed(empty);
  // The source is empty as well, so the Closed status shows that being closed takes precedence
  // over the end of input.
  closed.Close();
  try {
    closed.ReadBool();
    ADD_FAILURE() << "read after Close";
  } catch (const IOException& e) {
    EXPECT_EQ(e.GetID(), ChannelStatus::Closed);
  }
}

// Bytes lying whole in the source's memory are handed out where they lie and passed; bytes that do not (cut by
// the buffer's end, none buffered, a source without memory, a closed channel) take nothing, and Read goes on
// from the same place.
TEST(ChannelXTest, TakeInPlaceHandsOutOnlyBytesLyingWholeInTheSourcesMemory) {
  std::vector<uint8_t> bytes(10);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i + 1);
  RecordingSource source(bytes);
  // With a buffer of 4, the first read brings in 1 to 4. After 1 is read and 2 and 3 are taken,
  // only 4 remains, so a take of 2 gives null; the uint16 then joins 4 from the old block with 5
  // from the next, giving 0x0504.
  BufferedIBinaryChannel buffered(source, 4);
  IChannelX reader(buffered);
  EXPECT_EQ(reader.TakeInPlace(2), nullptr) << "nothing is buffered before the first read";
  EXPECT_EQ(reader.Read<uint8_t>(), 1);
  const std::byte* inPlace = reader.TakeInPlace(2);
  ASSERT_NE(inPlace, nullptr);
  EXPECT_EQ(std::to_integer<int>(inPlace[0]), 2);
  EXPECT_EQ(std::to_integer<int>(inPlace[1]), 3);
  EXPECT_EQ(reader.TakeInPlace(2), nullptr) << "one byte is left in the buffer";
  EXPECT_EQ(reader.TakeInPlace(0), nullptr);
  EXPECT_EQ(reader.Read<uint16_t>(), 4 | 5 << 8) << "a refused take leaves the bytes to Read";
  EXPECT_EQ(reader.Read<uint8_t>(), 6);

  RecordingSource bare(bytes);
  IChannelX unbuffered(bare);
  EXPECT_EQ(unbuffered.TakeInPlace(1), nullptr) << "a source without memory of its own";

  MemoryIBinaryChannel memory(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size());
  IChannelX closed(memory);
  EXPECT_NE(closed.TakeInPlace(1), nullptr);
  closed.Close();
  EXPECT_EQ(closed.TakeInPlace(1), nullptr);
}

TEST(ChannelXTest, ForgedBlockLengthCostsNoLargeAllocation) {
  // A source that trickles its bytes, so a reader that trusted the length would ask for all of it at once.
  RecordingSource source(std::vector<uint8_t>(100, 0x41), 7);
  IChannelX channel(source);
  try {
    // The claimed length is close to 4 GiB while the source holds 100 bytes. The reader has to
    // gather the block in bounded pieces and report the missing bytes as damaged data; 64 KiB is
    // the largest single request allowed.
    channel.ReadBlock(0xFFFFFFF0u);
    ADD_FAILURE() << "no exception";
  } catch (const DataIntegrityException& e) {
    EXPECT_EQ(e.GetID(), ChannelStatus::DamagedData);
  }
  EXPECT_LE(source.largestRequest, 64u * 1024u);
}

struct TextCase {
  const char* name;
  std::u16string text;
};

// The texts cover UTF-8 sequences of one to four bytes; the clef and the emoji are each two UTF-16
// units and one four-byte sequence.
const TextCase kTexts[] = {
    {"empty", u""},
    {"ASCII", u"OrvaneServer.config.xml"},
    {"Latin with accents", u"Zürich – Ørsted «Ægir»"},
    {"CJK", u"日本語のテキスト"},
    {"surrogate pairs", u"😀 clef 𝄞 end"},
};

TEST(Utf8ChannelTest, TextsRoundTripInEveryFormAndByteOrder) {
  const UTF8Serialization forms[] = {UTF8Serialization::WithLength, UTF8Serialization::ZeroTerminated,
                                     UTF8Serialization::ToEnd};
  const ByteOrder orders[] = {ByteOrder::LittleEndian, ByteOrder::BigEndian};
  for (const auto& t : kTexts) {
    for (UTF8Serialization form : forms) {
      for (ByteOrder order : orders) {
        for (bool bom : {false, true}) {
          SCOPED_TRACE(::testing::Message() << t.name << ", form " << static_cast<int>(form) << ", big endian "
                                            << (order == ByteOrder::BigEndian) << ", BOM " << bom);
          MemoryOBinaryChannel memory;
          OChannelX writer(memory, ProtocolX(order));
          OBinaryChannelUtilities::WriteUniStringAsUTF8(writer, UniString(t.text), form, bom);
          // A second value after the text shows that the reader stops where the text ends.
          if (form != UTF8Serialization::ToEnd) writer.Write(int32_t{-7});
          MemoryIBinaryChannel source(memory.GetContent());
          IChannelX reader(source, ProtocolX(order));
          // The mark is skipped whether or not one was written, so both settings must give the
          // same text; strict decoding is on, which the writer's output has to pass.
          UniString back = IBinaryChannelUtilities::ReadUniStringAsUTF8(reader, form, true, true);
          EXPECT_EQ(back.GetContent(), t.text);
          // The ToEnd form has nothing to mark where its text stops, so a number after it would be
          // read as text.
          if (form != UTF8Serialization::ToEnd) {
            EXPECT_EQ(reader.ReadInt(), -7);
          }
          EXPECT_EQ(source.GetRemaining(), 0u);
        }
      }
    }
  }
}

TEST(Utf8ChannelTest, LengthFieldCountsBytesInTheChannelsOrder) {
  MemoryOBinaryChannel memory;
  OChannelX writer(memory, GetNetworkByteOrderOProtocolX());
  // The first character takes two bytes and the emoji four, so the length is 6; counting UTF-16
  // units would give 3.
  OBinaryChannelUtilities::WriteUniStringAsUTF8(writer, UniString(u"é😀"), UTF8Serialization::WithLength, false);
  EXPECT_EQ(BytesOf(memory), (std::vector<uint8_t>{0, 0, 0, 6, 0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80}));
}

TEST(Utf8ChannelTest, InvalidBytesAndByteOrderMarks) {
  struct Case {
    const char* name;
    // The literals with a byte of 0xFF are split in two because a hex escape takes in all the hex
    // digits that follow, and b is one: "\xFFb" would be a single escape.
    std::string bytes;
    bool skipMark;
    bool reject;
    std::u16string expected;  // empty with `throws`
    bool throws;
  } cases[] = {
      {"invalid, lenient",
       "a\xFF"
       "b",
       false, false, u"a\uFFFDb", false},
      {"invalid, strict",
       "a\xFF"
       "b",
       false, true, u"", true},
      {"truncated sequence, strict", "a\xE6\x97", false, true, u"", true},
      {"mark skipped", "\xEF\xBB\xBFhi", true, true, u"hi", false},
      {"mark kept", "\xEF\xBB\xBFhi", false, true, u"\uFEFFhi", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
    RecordingSource source(bytes);
    IChannelX reader(source);
    if (c.throws) {
      // E6 97 begins a three-byte character whose last byte is absent; strict reading refuses it
      // as it does 0xFF, which lenient reading turns into one U+FFFD.
      EXPECT_THROW(IBinaryChannelUtilities::ReadUniStringAsUTF8(reader, UTF8Serialization::ToEnd, c.skipMark, c.reject),
                   DataIntegrityException);
    } else {
      EXPECT_EQ(IBinaryChannelUtilities::ReadUniStringAsUTF8(reader, UTF8Serialization::ToEnd, c.skipMark, c.reject)
                    .GetContent(),
                c.expected);
    }
  }
}

// The explicit length of 3 keeps the inner zero in the string. A reader of this form would end the
// text at that zero, so the writer must refuse, and before its first byte goes out, as the empty
// target shows.
TEST(Utf8ChannelTest, WriterRefusesWhatItsFormCannotHold) {
  MemoryOBinaryChannel memory;
  OChannelX writer(memory);
  EXPECT_THROW(OBinaryChannelUtilities::WriteUniStringAsUTF8(writer, UniString(std::u16string(u"a\0b", 3)),
                                                             UTF8Serialization::ZeroTerminated, false),
               IllegalArgumentException);
  EXPECT_EQ(memory.GetSize(), 0u);
}

// In either byte order the first case announces over 4 billion bytes with two present, which is
// damaged data. A length field of two bytes instead of four, or a missing terminator, is the end
// of input. Sources give one byte per read, so a short read alone must not be taken for the end.
TEST(Utf8ChannelTest, TextsCutShortAreDamaged) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    UTF8Serialization form;
    int32_t expected;
  } cases[] = {
      {"length larger than the input",
       {0xF0, 0xFF, 0xFF, 0xFF, 'a', 'b'},
       UTF8Serialization::WithLength,
       ChannelStatus::DamagedData},
      {"length cut short", {0x05, 0x00}, UTF8Serialization::WithLength, ChannelStatus::EndOfInput},
      {"no terminating zero", {'a', 'b'}, UTF8Serialization::ZeroTerminated, ChannelStatus::EndOfInput},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSource source(c.bytes, 1);
    IChannelX reader(source);
    try {
      IBinaryChannelUtilities::ReadUniStringAsUTF8(reader, c.form, false, false);
      ADD_FAILURE() << "no exception";
    } catch (const DataIntegrityException& e) {
      EXPECT_EQ(e.GetID(), c.expected);
    }
    EXPECT_LE(source.largestRequest, 64u * 1024u);
  }
}

TEST(BufferedChannelTest, WritesReachTheTargetInBlocks) {
  RecordingTarget target;
  std::vector<uint8_t> expected;
  {
    BufferedOBinaryChannel channel(target);
    for (int i = 0; i < 700; ++i) {
      uint8_t pair[2] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)};
      channel.Write(pair, 2);
      expected.insert(expected.end(), pair, pair + 2);
    }
    std::vector<uint8_t> big(3000, 0x5A);
    channel.Write(big.data(), big.size());
    expected.insert(expected.end(), big.begin(), big.end());
    channel.Write("xy", 2);
    expected.insert(expected.end(), {'x', 'y'});
    channel.Flush();
  }
  // 1400 bytes of pairs: one full block, then 376 bytes written before the large write goes straight through.
  EXPECT_EQ(target.writes, (std::vector<size_t>{1024, 376, 3000, 2}));
  EXPECT_EQ(target.bytes, expected);
  // The channel is already destroyed here, so these checks also show that its destructor, with
  // nothing left to write, sent no extra block or flush.
  EXPECT_EQ(target.flushes, 1);
}

TEST(BufferedChannelTest, DestructorWritesWhatIsLeftAndFlushReportsFailures) {
  RecordingTarget target;
  { BufferedOBinaryChannel(target).Write("abc", 3); }
  EXPECT_EQ(target.bytes, (std::vector<uint8_t>{'a', 'b', 'c'}));

  RecordingTarget failing;
  failing.failWith = -42;
  BufferedOBinaryChannel channel(failing);
  // Three bytes stay in the buffer, so the target's refusal surfaces at Flush and not here. The
  // target still refuses when the channel is destroyed; an exception leaving the destructor would
  // terminate the process.
  channel.Write("abc", 3);
  try {
    channel.Flush();
    ADD_FAILURE() << "no exception";
  } catch (const IOException& e) {
    EXPECT_EQ(e.GetID(), -42);
  }
}

TEST(BufferedChannelTest, ReadsTheSourceInBlocks) {
  std::vector<uint8_t> bytes(5000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  RecordingSource source(bytes);
  BufferedIBinaryChannel channel(source);
  IChannelX reader(channel);
  std::vector<uint8_t> back;
  // 2000 single-byte reads and the whole tail may cost the source at most five reads. ReadToEnd
  // has to begin with whatever is still buffered, or the result would have a gap.
  for (size_t i = 0; i < 2000; ++i) back.push_back(reader.Read<uint8_t>());
  std::vector<std::byte> rest = reader.ReadToEnd();
  for (std::byte b : rest) back.push_back(static_cast<uint8_t>(b));
  EXPECT_EQ(back, bytes);
  EXPECT_EQ(source.largestRequest, 4096u) << "ReadToEnd's own block goes straight to the source";
  EXPECT_LE(source.reads, 5u);
}

}  // namespace
}  // namespace QN
