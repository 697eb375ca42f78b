/*
 * Checks the binary record format from single numbers and strings up to versioned frames,
 * including how damaged, cut or forged input is refused. Test records write their fields inside an
 * OutputFrame and read them back through an InputFrame, which checks the class and bounds the
 * reads to the body. ForEachInput repeats a read over three kinds of input, so that values served
 * from memory and values fetched by a call give the same results. A channel keeps its first error,
 * so each check of a new failure needs a fresh channel.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <QN/BufferedIBinaryChannel.hpp>
#include <QN/ChannelStatus.hpp>
#include <QN/ClassInfo.hpp>
#include <QN/Exceptions.hpp>
#include <QN/IBinaryChannelAdapterForIChannel.hpp>
#include <QN/IChannel.hpp>
#include <QN/IChannelAdapterForIBinaryChannel.hpp>
#include <QN/InputFrame.hpp>
#include <QN/MemoryIBinaryChannel.hpp>
#include <QN/MemoryOBinaryChannel.hpp>
#include <QN/OChannel.hpp>
#include <QN/OChannelAdapterForOBinaryChannel.hpp>
#include <QN/Object.hpp>
#include <QN/OutputFrame.hpp>

#include "RecordDevices.hpp"

namespace QN {
namespace {

// Returned by the test readers, not by the frame: InputFrame accepts any major version of the
// right class and leaves the decision to the reader.
constexpr int32_t kUnsupportedVersion = -7003;

using channeltest::LimitedOChannel;
using channeltest::RecordingIChannel;

// A memory output channel for building records.
struct MemoryRecord {
  // Must stay declared before the channel, which is built on it: members are constructed in the
  // order of their declaration.
  MemoryOBinaryChannel memory;
  OChannelAdapterForOBinaryChannel channel{memory};
  std::vector<std::byte> Bytes() const {
    return std::vector<std::byte>(memory.GetBuffer(), memory.GetBuffer() + memory.GetSize());
  }
};

const ClassInfo mailInfo("Mail", ClassVersion(1, 0));
const ClassInfo actionInfo("DummyAction", ClassVersion(1, 0));

// A message action: its id and its data in a frame of its own.
struct TestAction {
  UniString data;

  int32_t Write(OChannel& channel) const {
    OutputFrame frame(channel, actionInfo);
    if (frame.GetMajorVersion() != 1) return frame.Close();
    // Finish takes the status of the body and closes the frame, so an error in the fields and one
    // at closing come back as a single result.
    return frame.Finish(data.Write(channel));
  }
  int32_t Read(IChannel& channel) {
    InputFrame frame(channel, actionInfo);
    if (frame.GetStatus() != 0) return frame.GetStatus();
    // Returning here leaves the rest to the frame's destructor, which skips the unread body; the
    // channel then stands at the next record.
    if (frame.GetMajorVersion() != 1) return kUnsupportedVersion;
    return frame.Finish(data.Read(channel));
  }
};

// A message record of the shape the message client stores: strings, flags, a counted list, integers and
// nested action records, in a "Mail" frame. `info` lets a test write other versions.
struct TestMail {
  UniString id;
  bool read = false;
  bool sent = false;
  std::vector<UniString> recipients;
  int32_t sendingTime = 0;
  int32_t importance = 1;
  UniString body;
  std::vector<TestAction> actions;
  bool historical = false;
  UniString parentId;
  int32_t newerField = 0;  // written only by version 1.1

  // newerField is left out, because ReadFields does not read it and a mail written as 1.1 must
  // still equal what a 1.0 reader gets.
  bool operator==(const TestMail& o) const {
    auto same = [](const std::vector<TestAction>& a, const std::vector<TestAction>& b) {
      return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                        [](const TestAction& x, const TestAction& y) { return x.data == y.data; });
    };
    return id == o.id && read == o.read && sent == o.sent && recipients == o.recipients &&
           sendingTime == o.sendingTime && importance == o.importance && body == o.body && same(actions, o.actions) &&
           historical == o.historical && parentId == o.parentId;
  }

  int32_t Write(OChannel& channel, const ClassInfo& info = mailInfo) const {
    OutputFrame frame(channel, info);
    // Only the minor version changes the fields. A mail written as 2.0 has the same body as one
    // written as 1.0, and only its header tells them apart.
    return frame.Finish(WriteFields(channel, info.GetMinorVersion()));
  }

  // Writes the fields in the order ReadFields expects and stops at the first status that is not 0.
  // The two methods must change together.
  int32_t WriteFields(OChannel& channel, uint16_t minor) const {
    int32_t status;
    if ((status = id.Write(channel)) != 0) return status;
    if ((status = channel.Write(read)) != 0) return status;
    if ((status = channel.Write(sent)) != 0) return status;
    if ((status = channel.Write(static_cast<int32_t>(recipients.size()))) != 0) return status;
    for (const auto& r : recipients) {
      if ((status = r.Write(channel)) != 0) return status;
    }
    if ((status = channel.Write(sendingTime)) != 0) return status;
    if ((status = channel.Write(importance)) != 0) return status;
    if ((status = body.Write(channel)) != 0) return status;
    if ((status = channel.Write(static_cast<int32_t>(actions.size()))) != 0) return status;
    for (const auto& a : actions) {
      // This text stands before the action's frame, not in it, so the reader has to take it off
      // before it opens the frame.
      if ((status = UniString("Dummy").Write(channel)) != 0) return status;
      if ((status = a.Write(channel)) != 0) return status;
    }
    if ((status = channel.Write(historical)) != 0) return status;
    if ((status = parentId.Write(channel)) != 0) return status;
    // A field of a newer minor version may only be added at the end: an older reader stops before
    // it, and closing the frame skips what is left.
    if (minor >= 1) status = channel.Write(newerField);
    return status;
  }

  int32_t Read(IChannel& channel) {
    InputFrame frame(channel, mailInfo);
    if (frame.GetStatus() != 0) return frame.GetStatus();
    if (frame.GetMajorVersion() != 1) return kUnsupportedVersion;
    return frame.Finish(ReadFields(channel));
  }

  // Appends to recipients and actions without clearing them, so it needs a fresh TestMail. On an
  // error the fields read so far keep their new values.
  int32_t ReadFields(IChannel& channel) {
    int32_t status;
    int32_t count = 0;
    if ((status = id.Read(channel)) != 0) return status;
    if ((status = channel.Read(read)) != 0) return status;
    if ((status = channel.Read(sent)) != 0) return status;
    if ((status = channel.Read(count)) != 0) return status;
    // Nothing is reserved from the count, since it comes from the input. A forged count only makes
    // the loop run until a string cannot be read.
    for (int32_t i = 0; i < count; ++i) {
      UniString r;
      if ((status = r.Read(channel)) != 0) return status;
      recipients.push_back(r);
    }
    if ((status = channel.Read(sendingTime)) != 0) return status;
    if ((status = channel.Read(importance)) != 0) return status;
    if ((status = body.Read(channel)) != 0) return status;
    if ((status = channel.Read(count)) != 0) return status;
    for (int32_t i = 0; i < count; ++i) {
      // Read only to move past it; the text is not kept.
      UniString actionId;
      TestAction action;
      if ((status = actionId.Read(channel)) != 0) return status;
      if ((status = action.Read(channel)) != 0) return status;
      actions.push_back(action);
    }
    if ((status = channel.Read(historical)) != 0) return status;
    return parentId.Read(channel);
  }
};

// Fills each field that version 1.0 stores with something other than its default, so a field that
// is skipped or swapped shows in the comparison. The texts go beyond ASCII, and the emoji takes
// two UTF-16 units.
TestMail SampleMail() {
  TestMail mail;
  mail.id = "6B29FC40-CA47-1067-B31D-00DD010662DA";
  mail.read = true;
  mail.sent = true;
  mail.recipients = {"anna", "Jürgen", "山田"};
  mail.sendingTime = 1700000000;
  mail.importance = 3;
  mail.body = UniString(u"Plans for level 2 😀\r\nSee the tower.");
  mail.actions = {{"x"}, {"second action"}};
  mail.historical = true;
  mail.parentId = "root";
  return mail;
}

// Runs `read` over `bytes` through each kind of record input: a device of its own, where every value is a
// call; a memory block, whose window serves the values in place; and a buffer of a few bytes, whose window is
// filled anew many times inside one frame and in the middle of values. All must judge damage alike.
template <typename Read>
void ForEachInput(const std::vector<std::byte>& bytes, Read read) {
  {
    SCOPED_TRACE("a device of its own");
    RecordingIChannel in(bytes);
    read(static_cast<IChannel&>(in));
    // Holds for each test that comes through here: however long the input claims to be, a single
    // device call asks for at most 65536 bytes.
    EXPECT_LE(in.largestRequest, 64u * 1024u) << "no forged length is trusted";
  }
  {
    SCOPED_TRACE("a memory window");
    MemoryIBinaryChannel memory(bytes);
    IChannelAdapterForIBinaryChannel in(memory);
    read(static_cast<IChannel&>(in));
  }
  {
    SCOPED_TRACE("a buffered window of 5 bytes");
    MemoryIBinaryChannel memory(bytes);
    // With 5 bytes a window ends in the middle of values: of two int32 in a row, the first fills
    // bytes 0 to 3 and the second has one byte in this window and three in the next.
    BufferedIBinaryChannel buffered(memory, 5);
    IChannelAdapterForIBinaryChannel in(buffered);
    read(static_cast<IChannel&>(in));
  }
}

TEST(RecordChannelTest, NumbersAreLittleEndian) {
  MemoryRecord out;
  EXPECT_EQ(out.channel.Write(int32_t{-2}), 0);
  EXPECT_EQ(out.channel.WriteULong(0x01020304u), 0);
  EXPECT_EQ(out.channel.Write(int16_t{0x0A0B}), 0);
  EXPECT_EQ(out.channel.Write(true), 0);
  EXPECT_EQ(out.channel.Write(2.5), 0);
  std::vector<std::byte> bytes = out.Bytes();
  // The numbers take 4 + 4 + 2 + 1 = 11 bytes, lowest byte first: -2 is FE FF FF FF and 0x0A0B is
  // 0B 0A. The double adds 8 more, of which only the size is checked here.
  const std::vector<uint8_t> head = {0xFE, 0xFF, 0xFF, 0xFF, 0x04, 0x03, 0x02, 0x01, 0x0B, 0x0A, 0x01};
  ASSERT_EQ(bytes.size(), head.size() + 8);
  EXPECT_TRUE(
      std::equal(head.begin(), head.end(), bytes.begin(), [](uint8_t a, std::byte b) { return std::byte{a} == b; }));

  RecordingIChannel in(bytes);
  int32_t i = 0;
  uint32_t u = 0;
  int16_t s = 0;
  bool b = false;
  double d = 0;
  EXPECT_EQ(in.Read(i), 0);
  EXPECT_EQ(in.ReadULong(u), 0);
  EXPECT_EQ(in.Read(s), 0);
  EXPECT_EQ(in.Read(b), 0);
  EXPECT_EQ(in.Read(d), 0);
  EXPECT_EQ(i, -2);
  EXPECT_EQ(u, 0x01020304u);
  EXPECT_EQ(s, 0x0A0B);
  EXPECT_TRUE(b);
  EXPECT_EQ(d, 2.5);
  // All 19 bytes are used up, so this read fails at a clean end of the input.
  EXPECT_EQ(in.Read(i), ChannelStatus::EndOfInput);
  EXPECT_EQ(i, -2) << "a failed read leaves the value alone";
}

TEST(RecordChannelTest, FirstErrorSticks) {
  // Of the 6 bytes, the first int32 takes 4, and the second would need 8 and is refused. The bool
  // after it would fit as the fifth byte, so only the remembered error keeps it out.
  LimitedOChannel out(6, -31);
  EXPECT_EQ(out.Write(int32_t{1}), 0);
  EXPECT_EQ(out.Write(int32_t{2}), -31);
  EXPECT_EQ(out.Write(true), -31);
  EXPECT_EQ(out.Flush(), -31);
  EXPECT_EQ(out.deviceWrites, 2) << "nothing reaches the device after the error";

  // A memory device keeps room for more, yet nothing lands there after an error (here frames closed out of
  // order).
  MemoryRecord memory;
  memory.memory.Reserve(256);  // room for the frames in the device's own memory
  EXPECT_EQ(memory.channel.Write(int32_t{1}), 0);
  {
    OutputFrame outer(memory.channel, mailInfo);
    OutputFrame inner(memory.channel, actionInfo);
    // The inner frame is still open, so closing the outer one first is misuse, and the channel
    // keeps that status.
    EXPECT_EQ(outer.Close(), ChannelStatus::Misuse);
  }
  EXPECT_EQ(memory.channel.Write(int32_t{2}), ChannelStatus::Misuse);
  EXPECT_EQ(memory.channel.Write("abc", 3), ChannelStatus::Misuse);
  // The 4 bytes are the int32 written before the frames. A frame's bytes are held back until it
  // closes properly, so nothing of these two arrives.
  EXPECT_EQ(memory.memory.GetSize(), 4u) << "neither the failed frames nor later values were written";

  ForEachInput({std::byte{7}, std::byte{2}, std::byte{0}}, [](IChannel& in) {
    uint8_t first = 0;
    bool flag = false;
    EXPECT_EQ(in.Read(first), 0);
    // Only 0 and 1 are valid for a bool. The byte after it is a good uint8_t of 0, so first would
    // change from 7 if reading went on.
    EXPECT_EQ(in.Read(flag), ChannelStatus::DamagedData) << "a bool byte of 2";
    EXPECT_EQ(in.Read(first), ChannelStatus::DamagedData);
    EXPECT_EQ(first, 7) << "nothing is read after the error";
  });
}

// Fields read together fail as the same fields read one by one: the values before a damaged bool are read,
// the bool and the values after it stay unchanged, wherever the bytes lie.
TEST(RecordChannelTest, FieldsReadTogetherFailAsSingleReads) {
  // The last two bytes would read as 9. That last stays 5 shows that no field after the damaged
  // bool was touched, even with all four bytes at hand.
  ForEachInput({std::byte{7}, std::byte{2}, std::byte{9}, std::byte{0}}, [](IChannel& in) {
    uint8_t first = 0;
    bool flag = true;
    uint16_t last = 5;
    EXPECT_EQ(in.ReadValues(first, flag, last), ChannelStatus::DamagedData) << "a bool byte of 2";
    EXPECT_EQ(first, 7);
    EXPECT_TRUE(flag);
    EXPECT_EQ(last, 5);
  });
}

// Devices with memory ready (a window of four bytes) whose calls fail: after the failure the window still
// has room, or still holds bytes, and the channel must not use it.
struct FailingTargetWithRoom : OBinaryChannel {
  std::byte block[4] = {};
  // Offers the block as the window, so small values can be stored without a call to Write.
  FailingTargetWithRoom() { window_ = {block, block + sizeof(block)}; }
  void Write(const void*, size_t) override { throw IOException("Disk full.", __FILE__, __LINE__, -5); }
  // Counts how far the window's position has moved, which reveals a value stored without a call to
  // the device.
  size_t Used() const { return static_cast<size_t>(window_.next - block); }
};
struct FailingSourceWithBytes : IBinaryChannel {
  std::byte block[4] = {std::byte{1}, std::byte{0}, std::byte{0}, std::byte{0}};
  // All four bytes are offered as ready to read, so a read of up to four bytes needs no device
  // call.
  FailingSourceWithBytes() { window_ = {block, block + sizeof(block)}; }
  size_t Read(void*, size_t) override { throw IOException("Read error.", __FILE__, __LINE__, -6); }
  size_t Unread() const { return window_.Available(); }
};

TEST(RecordChannelTest, DeviceMemoryIsNotUsedAfterAnError) {
  FailingTargetWithRoom target;
  OChannelAdapterForOBinaryChannel out(target);
  EXPECT_EQ(out.Write(int64_t{1}), -5) << "eight bytes do not fit, so the device is called";
  EXPECT_EQ(out.Write(int32_t{2}), -5);
  EXPECT_EQ(target.Used(), 0u) << "four would fit, but the error sticks";

  FailingSourceWithBytes source;
  IChannelAdapterForIBinaryChannel in(source);
  int64_t wide = 0;
  int32_t narrow = 0;
  // Eight bytes are wanted and the window holds four, so the device is called and its exception
  // becomes the status -6.
  EXPECT_EQ(in.Read(wide), -6);
  // The window still holds 01 00 00 00, which would read as 1. The value stays 0 and the four
  // bytes stay unread because the error sticks.
  EXPECT_EQ(in.Read(narrow), -6);
  EXPECT_EQ(source.Unread(), 4u);
  EXPECT_EQ(narrow, 0);
}

TEST(FrameTest, ReadsStopAtTheEndOfTheBody) {
  // A frame whose body holds two bytes, followed by four more bytes outside it.
  MemoryRecord out;
  {
    OutputFrame frame(out.channel, mailInfo);
    ASSERT_EQ(frame.Finish(out.channel.Write(uint16_t{7})), 0);
  }
  ASSERT_EQ(out.channel.Write(int32_t{9}), 0);
  ForEachInput(out.Bytes(), [](IChannel& in) {
    InputFrame frame(in, mailInfo);
    ASSERT_EQ(frame.GetStatus(), 0);
    int32_t value = 0;
    // The input still has 6 bytes, enough for an int32, but only 2 belong to the body. Running
    // over the body's end counts as damage, not as the end of the input.
    EXPECT_EQ(in.Read(value), ChannelStatus::DamagedData) << "the bytes after the body are not the body's";
    EXPECT_EQ(value, 0);
  });
}

// Once an inner frame closes, however much of it was read, the outer frame's bound is where it was: its
// last field is read, one byte more is damage, and after it closes the bytes that follow are read.
TEST(FrameTest, OuterFrameKeepsItsBoundAcrossAnInnerFrame) {
  // Outer frame: a byte, an inner frame of four bytes, a byte. Then a value outside the frames.
  MemoryRecord out;
  {
    OutputFrame outer(out.channel, mailInfo);
    ASSERT_EQ(out.channel.Write(uint8_t{5}), 0);
    {
      OutputFrame inner(out.channel, actionInfo);
      ASSERT_EQ(inner.Finish(out.channel.WriteValues(uint16_t{1}, uint16_t{2})), 0);
    }
    ASSERT_EQ(outer.Finish(out.channel.Write(uint8_t{9})), 0);
  }
  ASSERT_EQ(out.channel.Write(int32_t{11}), 0);

  // None, half and all of the inner body. After 0 or 2 bytes, closing the inner frame has to skip
  // the other 4 or 2 before the outer frame's last byte can be read.
  for (size_t innerRead : {size_t{0}, size_t{2}, size_t{4}}) {
    SCOPED_TRACE("inner bytes read: " + std::to_string(innerRead));
    // Reads the outer frame up to its last field, with `innerRead` bytes of the inner frame.
    auto readUpToLast = [innerRead](IChannel& in, InputFrame& outer) {
      // A failed ASSERT leaves only this lambda, so the caller's own checks still run afterwards.
      ASSERT_EQ(outer.GetStatus(), 0);
      uint8_t first = 0;
      ASSERT_EQ(in.Read(first), 0);
      InputFrame inner(in, actionInfo);
      ASSERT_EQ(inner.GetStatus(), 0);
      std::byte body[4]{};
      ASSERT_EQ(in.Read(body, innerRead), 0);
      ASSERT_EQ(inner.Close(), 0);
      uint8_t last = 0;
      ASSERT_EQ(in.Read(last), 0);
      EXPECT_EQ(last, 9);
    };
    ForEachInput(out.Bytes(), [&readUpToLast](IChannel& in) {
      InputFrame outer(in, mailInfo);
      readUpToLast(in, outer);
      EXPECT_EQ(outer.Close(), 0);
      int32_t after = 0;
      EXPECT_EQ(in.Read(after), 0);
      EXPECT_EQ(after, 11);
      // With the outer bound gone, a read past the last value is a plain end of input, not damage.
      EXPECT_EQ(in.Read(after), ChannelStatus::EndOfInput);
    });
    // Needs a pass of its own: reading beyond the body is an error that sticks, and it would spoil
    // the checks made after closing above.
    ForEachInput(out.Bytes(), [&readUpToLast](IChannel& in) {
      InputFrame outer(in, mailInfo);
      readUpToLast(in, outer);
      uint8_t beyond = 0;
      EXPECT_EQ(in.Read(beyond), ChannelStatus::DamagedData) << "the outer frame ends after its last field";
    });
  }
}

// Frames closed out of order are misuse on input as on output; the error sticks.
TEST(FrameTest, InputFramesClosedOutOfOrder) {
  MemoryRecord out;
  {
    OutputFrame outer(out.channel, mailInfo);
    OutputFrame inner(out.channel, actionInfo);
    // Closed in the proper order, inner before outer, so the record itself is sound and the misuse
    // below comes from the reader alone.
    ASSERT_EQ(inner.Finish(out.channel.Write(uint8_t{1})), 0);
    ASSERT_EQ(outer.Finish(out.channel.Write(uint8_t{2})), 0);
  }
  ForEachInput(out.Bytes(), [](IChannel& in) {
    InputFrame outer(in, mailInfo);
    InputFrame inner(in, actionInfo);
    ASSERT_EQ(inner.GetStatus(), 0);
    EXPECT_EQ(outer.Close(), ChannelStatus::Misuse);
    // Closing the inner frame would be in order now, but the first error has already settled the
    // channel's status.
    EXPECT_EQ(inner.Close(), ChannelStatus::Misuse);
    uint8_t value = 0;
    EXPECT_EQ(in.Read(value), ChannelStatus::Misuse);
  });
}

TEST(RecordChannelTest, DeviceExceptionsBecomeStatuses) {
  struct ThrowingTarget : OBinaryChannel {
    int32_t id;
    explicit ThrowingTarget(int32_t i) : id(i) {}
    void Write(const void*, size_t) override { throw IOException("Disk full.", __FILE__, __LINE__, id); }
  };
  // An exception's id becomes the status, but an id of 0 would look like success, so it is
  // replaced by DeviceError.
  for (auto [id, expected] : {std::pair{-5, -5}, std::pair{0, ChannelStatus::DeviceError}}) {
    ThrowingTarget target(id);
    OChannelAdapterForOBinaryChannel channel(target);
    EXPECT_EQ(channel.Write(int32_t{1}), expected);
    EXPECT_EQ(channel.GetStatus(), expected);
  }
}

TEST(RecordChannelTest, StringRecordsKeepEveryUnit) {
  // Texts are kept unit by unit, without being checked as UTF-16, so the lone surrogate has to
  // survive. The last text gives its length, 4 + 1 + 4 = 9, because the zero would otherwise end
  // it.
  const std::u16string texts[] = {u"",
                                  u"Mail",
                                  u"Zürich – Ørsted",
                                  u"日本語",
                                  u"😀𝄞",
                                  std::u16string(1, char16_t{0xD800}) + u"lone surrogate",
                                  std::u16string(u"with\0zero", 9)};
  MemoryRecord out;
  for (const auto& t : texts) ASSERT_EQ(UniString(t).Write(out.channel), 0);
  std::vector<std::byte> bytes = out.Bytes();
  // The empty text takes 4 bytes for a count of 0, so byte 4 is the low byte of the next count,
  // the 4 units of "Mail".
  EXPECT_EQ(bytes[4], std::byte{4}) << "the empty text is its count alone; \"Mail\" follows";
  // One text read into again and again, as a record's reader does: the texts grow and shrink.
  ForEachInput(bytes, [&texts](IChannel& in) {
    // Starts with content because the first text is empty: reading it must clear the string, not
    // leave it as it was.
    UniString back("stale");
    for (const auto& t : texts) {
      ASSERT_EQ(back.Read(in), 0);
      EXPECT_EQ(back.GetContent(), t);
    }
    uint8_t beyond = 0;
    EXPECT_EQ(in.Read(beyond), ChannelStatus::EndOfInput);
  });
}

TEST(RecordChannelTest, StringRecordsCutShort) {
  // A count cut off partway is the end of the input, while a full count with too few units behind
  // it is damage. E8 03 00 00 is 1000 units, or 2000 bytes, with 3 present; 0x40000000 units would
  // be 2^31 bytes; and 2 units need 4 bytes where 3 are left.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t expected;
  } cases[] = {
      {"count cut short", {0x05, 0x00}, ChannelStatus::EndOfInput},
      {"short count larger than the input", {0xE8, 0x03, 0x00, 0x00, 'a', 0, 'b'}, ChannelStatus::DamagedData},
      {"huge count over a few bytes", {0x00, 0x00, 0x00, 0x40, 'a', 0, 'b', 0}, ChannelStatus::DamagedData},
      {"odd byte at the end", {0x02, 0x00, 0x00, 0x00, 'a', 0, 'b'}, ChannelStatus::DamagedData},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::byte> bytes;
    for (uint8_t b : c.bytes) bytes.push_back(std::byte{b});
    RecordingIChannel in(bytes);
    UniString text("kept");
    EXPECT_EQ(text.Read(in), c.expected);
    // A failed read must not leave half a text behind, so the old content stays.
    EXPECT_EQ(text, UniString("kept"));
    EXPECT_LE(in.largestRequest, 64u * 1024u);
  }
}

TEST(FrameTest, MailRecordRoundTrips) {
  MemoryRecord out;
  TestMail mail = SampleMail();
  ASSERT_EQ(mail.Write(out.channel), 0);
  // A second record that is nearly all defaults follows, so empty lists are covered and the first
  // read must stop exactly at its own end.
  TestMail other;
  other.id = "second";
  ASSERT_EQ(other.Write(out.channel), 0);

  RecordingIChannel in(out.Bytes());
  TestMail back;
  ASSERT_EQ(back.Read(in), 0);
  EXPECT_EQ(back, mail);
  TestMail backOther;
  ASSERT_EQ(backOther.Read(in), 0);
  EXPECT_EQ(backOther, other);
  EXPECT_EQ(in.Remaining(), 0u);
  TestMail none;
  EXPECT_EQ(none.Read(in), ChannelStatus::EndOfInput) << "a clean end between records";
}

TEST(FrameTest, ReaderLearnsTheStoredVersion) {
  struct Case {
    const char* name;
    ClassVersion written;
    int32_t expected;
  } cases[] = {
      {"1.0", ClassVersion(1, 0), 0},
      {"1.1 with a field the reader does not know", ClassVersion(1, 1), 0},
      {"2.0", ClassVersion(2, 0), kUnsupportedVersion},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryRecord out;
    TestMail mail = SampleMail();
    mail.newerField = 99;
    ASSERT_EQ(mail.Write(out.channel, ClassInfo("Mail", c.written)), 0);
    // A 1.0 record follows the one under test. It can only be read if closing the first frame
    // leaves the channel exactly behind that frame.
    ASSERT_EQ(SampleMail().Write(out.channel), 0);

    ForEachInput(out.Bytes(), [&c](IChannel& in) {
      {
        // The frame is closed by its destructor with none of its body read, whatever version it
        // carries.
        InputFrame frame(in, mailInfo);
        EXPECT_EQ(frame.GetStatus(), 0);
        EXPECT_EQ(frame.GetMajorVersion(), c.written.GetMajor());
        EXPECT_EQ(frame.GetMinorVersion(), c.written.GetMinor());
      }
      TestMail next;
      EXPECT_EQ(next.Read(in), 0) << "the closed frame skipped its body";
    });
    ForEachInput(out.Bytes(), [&c](IChannel& in) {
      TestMail back;
      // For 1.1 the extra field stays unread in the body. For 2.0 the reader gives up before the
      // body, and since the channel itself has no error, the next record can still be read.
      EXPECT_EQ(back.Read(in), c.expected);
      TestMail following;
      EXPECT_EQ(following.Read(in), 0) << "the next record is still found";
      EXPECT_EQ(following, SampleMail());
    });
  }
}

TEST(FrameTest, EveryTruncationIsRejected) {
  MemoryRecord out;
  ASSERT_EQ(SampleMail().Write(out.channel), 0);
  std::vector<std::byte> bytes = out.Bytes();
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    ForEachInput(std::vector<std::byte>(bytes.begin(), bytes.begin() + cut), [cut](IChannel& in) {
      TestMail back;
      // With no bytes at all there is simply no further record. From one byte on, even inside the
      // tag, a record has begun and its missing rest is damage.
      EXPECT_EQ(back.Read(in), cut == 0 ? ChannelStatus::EndOfInput : ChannelStatus::DamagedData);
    });
  }
}

TEST(FrameTest, ForgedLengthsAreRejectedWithoutLargeAllocation) {
  MemoryRecord out;
  ASSERT_EQ(SampleMail().Write(out.channel), 0);
  const std::vector<std::byte> bytes = out.Bytes();
  // Header: tag (4), name count (4) and "Mail" (8), major and minor (2 + 2), body length (4); the body
  // starts with the id's count.
  const size_t nameCount = 4, bodyLength = 20, idCount = 24;
  // A name count of 5 still fits the input: the name then takes in the two major version bytes
  // behind "Mail", so it is another class and not damage. The other forged values claim more than
  // is there or leave the fields outside the body.
  struct Case {
    const char* name;
    size_t offset;
    uint32_t forged;
    int32_t expected;
  } cases[] = {
      {"class name count", nameCount, 0x7FFFFFFF, ChannelStatus::DamagedData},
      {"class name count of another class", nameCount, 5, ChannelStatus::WrongClass},
      {"body length", bodyLength, 0xFFFFFFFF, ChannelStatus::DamagedData},
      {"body length one short", bodyLength, 0, ChannelStatus::DamagedData},
      {"string count in the body", idCount, 0x40000000, ChannelStatus::DamagedData},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::byte> forged = bytes;
    // Overwrites four bytes in place, in the byte order of the records, so nothing but the chosen
    // field differs from a good record.
    EncodeNumber(c.forged, ByteOrder::LittleEndian, &forged[c.offset]);
    ForEachInput(forged, [&c](IChannel& in) {
      TestMail back;
      EXPECT_EQ(back.Read(in), c.expected);
    });
  }
}

TEST(FrameTest, WrongClassAndWrongTag) {
  MemoryRecord out;
  ASSERT_EQ(TestAction{"x"}.Write(out.channel), 0);
  // The temporary frame is closed at once, which gives a record with an empty body.
  ASSERT_EQ(OutputFrame(out.channel, ClassInfo("Maid", ClassVersion(1, 0))).Close(), 0);
  ASSERT_EQ(SampleMail().Write(out.channel), 0);
  ForEachInput(out.Bytes(), [](IChannel& in) {
    TestMail back;
    EXPECT_EQ(back.Read(in), ChannelStatus::WrongClass) << "a longer name";
    EXPECT_EQ(back.Read(in), ChannelStatus::WrongClass) << "a name as long as \"Mail\"";
    // A wrong class is not an error that sticks to the channel: each foreign frame was skipped on
    // closing, so the third read finds the mail.
    EXPECT_EQ(back.Read(in), 0) << "the foreign frames were skipped";
  });
  ForEachInput(out.Bytes(), [](IChannel& in) {
    InputFrame foreign(in, mailInfo);
    EXPECT_EQ(foreign.GetStatus(), ChannelStatus::WrongClass);
    EXPECT_EQ(foreign.GetMajorVersion(), 0) << "another class's version is not the reader's to see";
    EXPECT_EQ(foreign.GetMinorVersion(), 0);
  });

  // At 64 bytes the input is longer than the 24 byte header of a "Mail" frame, so it is refused
  // for its content and not for being short.
  ForEachInput(std::vector<std::byte>(64, std::byte{0x20}),
               [](IChannel& in) { EXPECT_EQ(TestMail().Read(in), ChannelStatus::DamagedData); });
}

// The header is judged by every byte of its tag and class name, whatever the name's length (the usual case
// compares them in place in a few wide steps), and by none of its version bytes.
TEST(FrameTest, EveryByteOfTheClassNameCounts) {
  for (size_t units : {0, 1, 3, 4, 5, 11, 12, 13, 20, 40}) {
    SCOPED_TRACE("a name of " + std::to_string(units) + " units");
    const ClassInfo expected(UniString(std::u16string(units, u'k')), ClassVersion(1, 0));
    MemoryRecord out;
    // Written as version 2.3 while the reader expects 1.0, so the version bytes differ and must
    // not count as another class.
    ASSERT_EQ(OutputFrame(out.channel, ClassInfo(expected.GetName(), ClassVersion(2, 3))).Close(), 0);
    const std::vector<std::byte> bytes = out.Bytes();
    ForEachInput(bytes, [&](IChannel& in) {
      InputFrame frame(in, expected);
      EXPECT_EQ(frame.GetStatus(), 0) << "another version of the same class";
      EXPECT_EQ(frame.GetMajorVersion(), 2);
      EXPECT_EQ(frame.GetMinorVersion(), 3);
    });
    // The frame head ends with the two version numbers, so taking off 4 bytes leaves the tag, the
    // name count and the name. For 3 units that is 18 - 4 = 14 bytes.
    const size_t nameEnd = expected.GetFrameHead().size() - 2 * sizeof(uint16_t);
    for (size_t at = 0; at < nameEnd; ++at) {
      SCOPED_TRACE("byte " + std::to_string(at) + " changed");
      std::vector<std::byte> changed = bytes;
      // Flipping one bit makes the byte differ from the original whatever its value. The status
      // depends on where the byte lies, so the check only asks for a failure.
      changed[at] ^= std::byte{0x40};
      ForEachInput(changed, [&](IChannel& in) { EXPECT_NE(InputFrame(in, expected).GetStatus(), 0); });
    }
  }
}

TEST(FrameTest, DeviceErrorsShowWhenTheFrameCloses) {
  // The frame is longer than 10 bytes, so the device refuses it whole. The nested action frames
  // cause no writes of their own, which is why a single call is counted.
  LimitedOChannel out(10, -31);
  EXPECT_EQ(SampleMail().Write(out), -31);
  EXPECT_EQ(out.deviceWrites, 1) << "the whole frame reaches the device in one write";
  LimitedOChannel roomy(10000, -31);
  EXPECT_EQ(SampleMail().Write(roomy), 0);
}

const ClassInfo namedInfo("Named", ClassVersion(3, 1));
// Adds only its class, so the record calls below are those of Object, which learn the class name
// and version through GetClassInfo.
struct Named : Object {
  const ClassInfo& GetClassInfo() const override { return namedInfo; }
};

TEST(FrameTest, ObjectBaseRecordIsAnEmptyFrame) {
  MemoryRecord out;
  Named object;
  ASSERT_EQ(object.Write(out.channel), 0);
  ASSERT_EQ(Object().Write(out.channel), 0);
  RecordingIChannel in(out.Bytes());
  EXPECT_EQ(object.Read(in), 0);
  // The class is judged by the stored name, although Named derives from Object. The foreign frame
  // is skipped all the same, which leaves no bytes over.
  EXPECT_EQ(object.Read(in), ChannelStatus::WrongClass) << "a QN::Object record is not a Named record";
  EXPECT_EQ(in.Remaining(), 0u);
}

TEST(AdapterTest, ByteStreamOverARecordChannel) {
  MemoryRecord out;
  // Written as raw bytes with no count before them, as a byte stream needs.
  ASSERT_EQ(out.channel.Write("<doc>text</doc>", 15), 0);
  MemoryIBinaryChannel memory(out.memory.GetContent());
  IChannelAdapterForIBinaryChannel records(memory);
  IBinaryChannelAdapterForIChannel stream(records);
  char buffer[64] = {};
  size_t total = 0;
  // Reads up to 4 bytes at a time, so the 15 bytes come at best as 4 + 4 + 4 + 3. The end of the
  // records shows as a count of 0, not as an exception, and ends the loop.
  for (size_t n; (n = stream.Read(buffer + total, 4)) > 0;) total += n;
  EXPECT_EQ(std::string(buffer, total), "<doc>text</doc>");

  RecordingIChannel damaged({std::byte{5}});
  bool flag = false;
  // A bool byte of 5 is damage, so the channel already carries an error when the stream is put
  // over it.
  damaged.Read(flag);
  IBinaryChannelAdapterForIChannel broken(damaged);
  try {
    // A byte stream returns a count and has no status to give, so the channel's error has to come
    // out as an IOException whose id is that status.
    broken.Read(buffer, 4);
    ADD_FAILURE() << "no exception";
  } catch (const IOException& e) {
    EXPECT_EQ(e.GetID(), ChannelStatus::DamagedData);
  }
}

}  // namespace
}  // namespace QN
