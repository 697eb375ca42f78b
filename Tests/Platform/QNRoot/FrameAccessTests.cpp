// Records whose fields go through their frame (QN::FrameAccess::ThroughFrame): the same bytes as through the
// channel on every kind of device, the same reads and errors, and a channel used behind such a frame's back
// refused without a byte reaching the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <QN/BufferedIBinaryChannel.hpp>
#include <QN/BufferedOBinaryChannel.hpp>
#include <QN/ChannelStatus.hpp>
#include <QN/ClassInfo.hpp>
#include <QN/FrameAccess.hpp>
#include <QN/IChannelAdapterForIBinaryChannel.hpp>
#include <QN/InputFrame.hpp>
#include <QN/MemoryIBinaryChannel.hpp>
#include <QN/MemoryOBinaryChannel.hpp>
#include <QN/OChannelAdapterForOBinaryChannel.hpp>
#include <QN/OutputFrame.hpp>
#include <QN/UniString.hpp>

#include "RecordDevices.hpp"

namespace QN {
namespace {

using channeltest::LimitedOChannel;
using channeltest::RecordingIChannel;

// Writers and readers below share this description, so a frame is opened for reading under the
// same name and version it was written with.
const ClassInfo entryInfo("Entry", ClassVersion(1, 2));
const ClassInfo noteInfo("Note", ClassVersion(1, 0));

// A record with every kind of field, and optionally a nested record that needs the channel itself.
struct Entry {
  int32_t id = 0;
  bool flag = false;
  int64_t time = 0;
  UniString name;
  double value = 0;
  uint8_t raw[3] = {};
  bool withNote = false;
  UniString note;

  // Works on a channel and on a frame alike, since both offer these calls; that lets one field
  // list serve both ways of access. The first failure skips the remaining fields and is returned.
  // `withNote` goes last, to tell the reader whether a nested frame follows.
  template <typename Out>
  int32_t WriteFields(Out& out) const {
    int32_t status = out.WriteValues(id, flag, time);
    if (status == 0) status = name.Write(out);
    if (status == 0) status = out.Write(value);
    if (status == 0) status = out.Write(raw, sizeof(raw));
    if (status == 0) status = out.Write(withNote);
    return status;
  }
  // Must read the fields in exactly the order WriteFields wrote them, as nothing in the calls
  // names a field.
  template <typename In>
  int32_t ReadFields(In& in) {
    int32_t status = in.ReadValues(id, flag, time);
    if (status == 0) status = name.Read(in);
    if (status == 0) status = in.Read(value);
    if (status == 0) status = in.Read(raw, sizeof(raw));
    if (status == 0) status = in.Read(withNote);
    return status;
  }
  int32_t Write(OChannel& channel, FrameAccess access) const {
    OutputFrame frame(channel, entryInfo, access);
    int32_t status = access == FrameAccess::ThroughFrame ? WriteFields(frame) : WriteFields(channel);
    if (status == 0 && withNote) {
      // The nested frame needs a channel, and takes it from the outer frame's GetChannel rather
      // than using `channel` directly: behind a frame that writes itself, direct use is misuse. No
      // field of the outer frame is written after this point.
      OutputFrame inner(frame.GetChannel(), noteInfo, access);
      status = inner.Finish(note.Write(inner));
    }
    // The status goes through Finish even after a failure, so the frame is closed on every path
    // and the caller gets one result.
    return frame.Finish(status);
  }
  int32_t Read(IChannel& channel, FrameAccess access) {
    InputFrame frame(channel, entryInfo, access);
    // A frame that could not be opened has no body to read, so its error is returned before any
    // field is touched.
    if (frame.GetStatus() != 0) return frame.GetStatus();
    int32_t status = access == FrameAccess::ThroughFrame ? ReadFields(frame) : ReadFields(channel);
    if (status == 0 && withNote) {
      InputFrame inner(frame.GetChannel(), noteInfo, access);
      // As with the outer frame, the note is read only if its frame opened; otherwise the opening
      // error becomes the status handed to the outer Finish.
      status = inner.GetStatus() != 0 ? inner.GetStatus() : inner.Finish(note.Read(inner));
    }
    return frame.Finish(status);
  }
  bool operator==(const Entry& other) const {
    return id == other.id && flag == other.flag && time == other.time && name == other.name && value == other.value &&
           std::equal(raw, raw + sizeof(raw), other.raw) && withNote == other.withNote && note == other.note;
  }
};

// Six records that vary what matters to the layout. Entry 0 has id -1, an empty name and no note;
// entry 5 has id 4999, a name of 35 units, the value 1.25 and a note. Notes occur at 2 and 5,
// where i % 3 is 2.
std::vector<Entry> SampleEntries() {
  std::vector<Entry> entries;
  for (int i = 0; i < 6; ++i) {
    Entry entry{.id = i * 1000 - 1,
                .flag = i % 2 == 1,
                .time = -(int64_t{1} << 40) + i,
                .name = UniString(std::u16string(static_cast<size_t>(i * 7), u'n')),
                .value = i * 0.25,
                .raw = {uint8_t(i), 0xFF, 0},
                .withNote = i % 3 == 2,
                .note = i % 3 == 2 ? UniString("a note") : UniString()};
    entries.push_back(entry);
  }
  return entries;
}

// The entries, each followed by a loose value outside any frame.
int32_t WriteAll(OChannel& channel, FrameAccess access) {
  int32_t status = 0;
  for (const Entry& entry : SampleEntries()) {
    if (status == 0) status = entry.Write(channel, access);
    // Lies between the frames, so a frame that ends a byte too early or too late puts this value
    // in the wrong place.
    if (status == 0) status = channel.Write(int16_t{-7});
  }
  // Without the flush, bytes could remain in a buffer and be missing from the memory that the
  // tests compare. After a failure the first error is returned and nothing is flushed.
  return status != 0 ? status : channel.Flush();
}

// Produces the reference bytes for the tests that write or read through the frame.
std::vector<std::byte> ThroughChannelBytes() {
  MemoryOBinaryChannel memory;
  OChannelAdapterForOBinaryChannel channel(memory);
  EXPECT_EQ(WriteAll(channel, FrameAccess::ThroughChannel), 0);
  std::span<const std::byte> content = memory.GetContent();
  // Copied, because the span refers to `memory`, which ends with this function.
  return {content.begin(), content.end()};
}

// A memory device with `reserve` bytes of room at first, behind a buffer of `buffer` bytes unless 0.
struct MemoryTarget {
  MemoryTarget(size_t reserve, size_t buffer) {
    memory.Reserve(reserve);
    if (buffer != 0) buffered.emplace(memory, buffer);
  }
  // The cast gives both branches of the conditional a common base type; the two device classes
  // would not convert to each other.
  OBinaryChannel& Device() { return buffered ? static_cast<OBinaryChannel&>(*buffered) : memory; }

  // Declared before `buffered`, which writes into it, so it is constructed first and destroyed
  // last.
  MemoryOBinaryChannel memory;
  std::optional<BufferedOBinaryChannel> buffered;
};

TEST(FrameAccessTest, ThroughTheFrameWritesWhatTheChannelWrites) {
  const std::vector<std::byte> expected = ThroughChannelBytes();
  struct Case {
    const char* device;
    // Room reserved in a memory device's window before writing; 0 for none.
    size_t reserve;
    // The size of a buffer between the channel and the memory; 0 for none.
    size_t buffer;
  };
  const Case cases[] = {
      {"a memory window with room for everything", 4096, 0},
      {"a memory window that starts empty and grows", 0, 0},
      {"a memory window that fills up inside the first record", 40, 0},
      {"a buffer of 16 bytes, smaller than a record", 0, 16},
      {"a buffer of 64 bytes, which records straddle", 0, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    // A new target for each case, so that no case finds room that an earlier one made.
    MemoryTarget target(c.reserve, c.buffer);
    OChannelAdapterForOBinaryChannel channel(target.Device());
    ASSERT_EQ(WriteAll(channel, FrameAccess::ThroughFrame), 0);
    std::span<const std::byte> content = target.memory.GetContent();
    EXPECT_EQ(std::vector<std::byte>(content.begin(), content.end()), expected);
  }
  SCOPED_TRACE("a device without a window");
  // The limit equals the size of the expected bytes, which leaves no room for a surplus.
  LimitedOChannel limited(expected.size(), ChannelStatus::DeviceError);
  ASSERT_EQ(WriteAll(limited, FrameAccess::ThroughFrame), 0);
  EXPECT_EQ(limited.bytes, expected);
}

// A frame's head goes into the window in fixed moves that may write past it, up to the room the class asks
// for: the frame's bytes must still be the channel's, whatever the name's length and however little room
// the window has, and the bytes after a short frame must not show.
TEST(FrameAccessTest, ThroughTheFrameEveryLengthOfClassNameWritesWhatTheChannelWrites) {
  // The lengths run from an empty name to 40 units, with neighbours such as 17, 18 and 19 to catch
  // a boundary that a single length would miss.
  for (size_t units : {0, 1, 3, 4, 12, 13, 17, 18, 19, 40}) {
    SCOPED_TRACE("a name of " + std::to_string(units) + " units");
    const ClassInfo info(UniString(std::u16string(units, u'c')), ClassVersion(1, 0));
    auto writeTwo = [&](OChannel& channel, FrameAccess access) {
      // Two frames in a row: the second starts where the first ended, so bytes that the first
      // one's moves left beyond its end must be overwritten by it, and its own surplus must not
      // show after the end.
      for (int16_t value : {int16_t{-2}, int16_t{3}}) {
        OutputFrame frame(channel, info, access);
        const int32_t status = frame.Finish(frame.Write(value));
        if (status != 0) return status;
      }
      return channel.Flush();
    };
    MemoryOBinaryChannel expectedMemory;
    OChannelAdapterForOBinaryChannel expectedChannel(expectedMemory);
    ASSERT_EQ(writeTwo(expectedChannel, FrameAccess::ThroughChannel), 0);
    const std::span<const std::byte> expected = expectedMemory.GetContent();
    // Both frames have the same name and an int16 as body, so they are equally long and half of
    // the total is one frame.
    const size_t frameSize = expected.size() / 2;
    // Room for exactly one frame, for the head's moves, and for everything; buffers as small as a frame.
    struct Case {
      size_t reserve;
      size_t buffer;
    };
    // In the first row the window is exactly full after one frame, so the second has to start
    // without any room left. The fourth sets the same limit on a buffer in front of the memory.
    const Case cases[] = {{frameSize, 0}, {info.GetFrameRoom(), 0}, {4096, 0}, {frameSize, frameSize}, {0, 64}};
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "reserve " << c.reserve << ", buffer " << c.buffer);
      MemoryTarget target(c.reserve, c.buffer);
      OChannelAdapterForOBinaryChannel channel(target.Device());
      ASSERT_EQ(writeTwo(channel, FrameAccess::ThroughFrame), 0);
      const std::span<const std::byte> content = target.memory.GetContent();
      // Given both ends, equal also compares the lengths, so surplus bytes after the second frame
      // fail here.
      ASSERT_TRUE(std::equal(content.begin(), content.end(), expected.begin(), expected.end()));
      // Reads the result back as well, which shows that the frame's own reading copes with each
      // length of name.
      MemoryIBinaryChannel source(content);
      IChannelAdapterForIBinaryChannel in(source);
      for (int16_t expectedValue : {int16_t{-2}, int16_t{3}}) {
        InputFrame frame(in, info, FrameAccess::ThroughFrame);
        ASSERT_EQ(frame.GetStatus(), 0);
        int16_t value = 0;
        ASSERT_EQ(frame.Finish(frame.Read(value)), 0);
        EXPECT_EQ(value, expectedValue);
      }
    }
  }
}

// Reads the bytes of ThroughChannelBytes on every kind of input device.
void ForEachInput(const std::vector<std::byte>& bytes, const std::function<void(IChannel&)>& read) {
  {
    SCOPED_TRACE("a device without a window");
    // Each block builds a new device over the same bytes, since `read` uses up its channel and
    // must start at the first byte.
    RecordingIChannel in(bytes);
    read(in);
  }
  {
    SCOPED_TRACE("a memory window");
    MemoryIBinaryChannel memory(bytes);
    IChannelAdapterForIBinaryChannel in(memory);
    read(in);
  }
  // A buffer of 5 bytes is smaller than a single int64, so fields are split across refills; 64
  // bytes hold several fields, but not every record.
  for (size_t buffer : {size_t{5}, size_t{64}}) {
    SCOPED_TRACE(testing::Message() << "a buffer of " << buffer << " bytes");
    MemoryIBinaryChannel memory(bytes);
    BufferedIBinaryChannel buffered(memory, buffer);
    IChannelAdapterForIBinaryChannel in(buffered);
    read(in);
  }
}

TEST(FrameAccessTest, ThroughTheFrameReadsWhatWasWritten) {
  // A failed ASSERT leaves only this lambda, so the remaining devices are still tried.
  ForEachInput(ThroughChannelBytes(), [](IChannel& in) {
    for (const Entry& expected : SampleEntries()) {
      Entry entry;
      ASSERT_EQ(entry.Read(in, FrameAccess::ThroughFrame), 0);
      EXPECT_EQ(entry, expected);
      int16_t loose = 0;
      ASSERT_EQ(in.Read(loose), 0) << "the channel reads on after the frame";
      EXPECT_EQ(loose, -7);
    }
    // After the last loose value nothing may be left over, so one more byte must meet the end of
    // the input.
    uint8_t beyond = 0;
    EXPECT_EQ(in.Read(beyond), ChannelStatus::EndOfInput);
  });
}

TEST(FrameAccessTest, ThroughTheFrameAReaderOfFewerFieldsSkipsTheRest) {
  ForEachInput(ThroughChannelBytes(), [](IChannel& in) {
    for (const Entry& expected : SampleEntries()) {
      InputFrame frame(in, entryInfo, FrameAccess::ThroughFrame);
      int32_t id = 0;
      // Reads just the first field. Finish must skip the rest of the body, including the nested
      // note of entries 2 and 5, or the loose value read next would not be -7.
      ASSERT_EQ(frame.Finish(frame.Read(id)), 0);
      EXPECT_EQ(id, expected.id);
      int16_t loose = 0;
      ASSERT_EQ(in.Read(loose), 0);
      EXPECT_EQ(loose, -7);
    }
  });
}

TEST(FrameAccessTest, ThroughTheFrameReadsPastTheBodyAreDamage) {
  // A body of one int32 and a string record whose count promises more than the body holds, then a bool byte
  // of 2 in a body of its own.
  MemoryOBinaryChannel memory;
  OChannelAdapterForOBinaryChannel channel(memory);
  {
    // Opened without ThroughFrame and filled through the channel, so that the test can place raw
    // values which no correct record would contain.
    OutputFrame frame(channel, entryInfo);
    ASSERT_EQ(frame.Finish(channel.Write(int32_t{5})), 0);
  }
  {
    OutputFrame frame(channel, entryInfo);
    // The count promises 3 units of 2 bytes, 6 bytes in all, but only one unit of 2 bytes follows.
    ASSERT_EQ(frame.Finish(channel.WriteValues(uint32_t{3}, uint16_t{'a'})), 0);
  }
  {
    OutputFrame frame(channel, entryInfo);
    ASSERT_EQ(frame.Finish(channel.Write(uint8_t{2})), 0);
  }
  std::span<const std::byte> content = memory.GetContent();
  const std::vector<std::byte> bytes(content.begin(), content.end());

  ForEachInput(bytes, [](IChannel& in) {
    {
      InputFrame frame(in, entryInfo, FrameAccess::ThroughFrame);
      int32_t first = 0;
      EXPECT_EQ(frame.Read(first), 0);
      EXPECT_EQ(first, 5);
      // The body held 4 bytes and they are used up. The 9 is a marker that a failed read must
      // leave alone.
      int64_t beyond = 9;
      EXPECT_EQ(frame.Read(beyond), ChannelStatus::DamagedData) << "a number past the body's end";
      EXPECT_EQ(beyond, 9) << "the value is left as it was";
    }
    // Checked after the frame is gone: the failure has passed to the channel and would stop later
    // reads too.
    EXPECT_EQ(in.GetStatus(), ChannelStatus::DamagedData) << "the error sticks";
  });
  ForEachInput(bytes, [](IChannel& in) {
    { InputFrame(in, entryInfo, FrameAccess::ThroughFrame).Close(); }
    // The first frame was opened and closed unread above, which skips it, so this one is the
    // string record.
    InputFrame frame(in, entryInfo, FrameAccess::ThroughFrame);
    UniString text("kept");
    EXPECT_EQ(frame.Read(text), ChannelStatus::DamagedData) << "a string whose count passes the body's end";
    EXPECT_EQ(text, UniString("kept"));
  });
  ForEachInput(bytes, [](IChannel& in) {
    { InputFrame(in, entryInfo, FrameAccess::ThroughFrame).Close(); }
    { InputFrame(in, entryInfo, FrameAccess::ThroughFrame).Close(); }
    // The third frame, reached by skipping two. A bool must be stored as 0 or 1, so 2 counts as
    // damage and is not taken for true.
    InputFrame frame(in, entryInfo, FrameAccess::ThroughFrame);
    bool flag = false;
    EXPECT_EQ(frame.Read(flag), ChannelStatus::DamagedData) << "a bool stored as 2";
  });
}

TEST(FrameAccessTest, TheChannelUsedBehindAFrameThatWritesItselfIsMisuse) {
  using Misuse = std::function<int32_t(OChannel&)>;
  // Each entry uses the channel directly in a different way while a frame that writes itself is
  // open. Even the flush, which adds no bytes of its own, must be refused.
  const std::pair<const char*, Misuse> cases[] = {
      {"a value", [](OChannel& channel) { return channel.Write(int32_t{1}); }},
      {"several values", [](OChannel& channel) { return channel.WriteValues(int32_t{1}, true); }},
      {"a string", [](OChannel& channel) { return UniString("abc").Write(channel); }},
      {"a frame", [](OChannel& channel) { return OutputFrame(channel, noteInfo).Close(); }},
      {"a flush", [](OChannel& channel) { return channel.Flush(); }},
  };
  for (const auto& [what, misuse] : cases) {
    SCOPED_TRACE(what);
    MemoryOBinaryChannel memory;
    // Gives the frame a window with ample room, so that a lack of space cannot be the cause of the
    // failures below.
    memory.Reserve(1024);
    OChannelAdapterForOBinaryChannel channel(memory);
    {
      OutputFrame frame(channel, entryInfo, FrameAccess::ThroughFrame);
      // Succeeds first, so the misuse meets an open frame that already has content, and there is
      // something that could wrongly get out.
      EXPECT_EQ(frame.Write(int64_t{3}), 0);
      EXPECT_EQ(misuse(channel), ChannelStatus::Misuse);
      // Closing reports the misuse too, so a writer that looks only at the result of its frame
      // still learns of it.
      EXPECT_EQ(frame.Close(), ChannelStatus::Misuse);
    }
    // Looked at after the frame's destructor has run, so bytes handed over during destruction
    // would show as well.
    EXPECT_EQ(memory.GetSize(), 0u) << "nothing of the frame reaches the device";
    EXPECT_EQ(channel.Write(int32_t{2}), ChannelStatus::Misuse) << "the error sticks";
    EXPECT_EQ(memory.GetSize(), 0u);
  }
}

TEST(FrameAccessTest, AFrameThatFailedWhileWritingItselfHandsOverNothing) {
  MemoryOBinaryChannel memory;
  memory.Reserve(1024);
  OChannelAdapterForOBinaryChannel channel(memory);
  {
    OutputFrame frame(channel, entryInfo, FrameAccess::ThroughFrame);
    EXPECT_EQ(frame.Write(int64_t{3}), 0);
    EXPECT_EQ(channel.Write(int32_t{1}), ChannelStatus::Misuse);
    // GetChannel is the proper way to nest a record, but here the frame has already failed. Asking
    // for the channel must neither clear the error nor push out the int64 written before.
    EXPECT_EQ(UniString("nested").Write(frame.GetChannel()), ChannelStatus::Misuse)
        << "the channel takes over a frame that already failed";
    EXPECT_EQ(frame.Write(int32_t{4}), ChannelStatus::Misuse);
    EXPECT_EQ(frame.Close(), ChannelStatus::Misuse);
  }
  EXPECT_EQ(memory.GetSize(), 0u) << "nothing of the frame reaches the device";
}

TEST(FrameAccessTest, TheChannelReadBehindAFrameThatReadsItselfIsMisuse) {
  MemoryOBinaryChannel memory;
  OChannelAdapterForOBinaryChannel out(memory);
  // Entry 1 has no note, so the record is a single frame without a nested one.
  ASSERT_EQ(SampleEntries()[1].Write(out, FrameAccess::ThroughChannel), 0);
  // Follows the frame so that the last read below has a value to find: its failure then comes from
  // the earlier misuse and not from the end of the input.
  ASSERT_EQ(out.Write(int32_t{4}), 0);
  std::span<const std::byte> content = memory.GetContent();
  const std::vector<std::byte> bytes(content.begin(), content.end());
  MemoryIBinaryChannel source(bytes);
  IChannelAdapterForIBinaryChannel in(source);
  {
    InputFrame frame(in, entryInfo, FrameAccess::ThroughFrame);
    ASSERT_EQ(frame.GetStatus(), 0);
    int32_t id = 0;
    EXPECT_EQ(in.Read(id), ChannelStatus::Misuse);
    // The refused read leaves the variable as it was; the stored id would have been 999.
    EXPECT_EQ(id, 0);
    EXPECT_EQ(frame.Close(), ChannelStatus::Misuse);
  }
  int32_t after = 0;
  EXPECT_EQ(in.Read(after), ChannelStatus::Misuse) << "the error sticks";
}

}  // namespace
}  // namespace QN
