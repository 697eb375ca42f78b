/*
 * Checks the library change set in memory first and then against real files. The helpers build
 * items from an id, Sample assembles a fixed change set, and Record and ReadRecord turn a change
 * set into bytes and read bytes back into one, so that the record, its errors, the identity rules
 * and the set operations can be compared by value. The tests on the fixture then open read, write
 * and delete channels in a temporary folder, among links, a FIFO, a held lock and files changed
 * under way. There the state of the disk is checked as well as the channel returned.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <IO/Errors.hpp>
#include <IO/File.hpp>
#include <IO/MemoryIChannel.hpp>
#include <IO/MemoryOChannel.hpp>
#include <QN/ChannelStatus.hpp>
#include <QN/Exceptions.hpp>
#include <QN/IChannelX.hpp>
#include <QN/OutputFrame.hpp>

#include "LibraryClient/OrvaneLibraryDelta.hpp"
#include "LibraryTestSupport.hpp"

namespace {

using Delta = OVC::OrvaneLibraryDelta;
using Orvane::Client::LibraryProperties;
using Orvane::Client::OrvaneLibraryItemId;

// A second library beside LibraryTest::kLibrary, for items that have the same item id and yet
// another identity.
const QN::Guid kOther = QN::Guid::Parse("00000000-0000-0000-0000-0000000000AB");

// Gives two entries, a number that the round trip test counts again after reading.
LibraryProperties Properties(const QN::UniString& source) {
  LibraryProperties properties;
  properties.Put("LibrarySource3", source);
  properties.Put("mime-type", "text/plain");
  return properties;
}

Delta::NewItem New(const QN::UniString& id, const QN::Guid& library = LibraryTest::kLibrary) {
  return Delta::NewItem(library, OrvaneLibraryItemId(id), Properties("file:///l/" + id), IO::Location("/l/" + id));
}

Delta::ModifiedItem Modified(const QN::UniString& id) {
  return Delta::ModifiedItem(LibraryTest::kLibrary, OrvaneLibraryItemId(id), Properties(id), IO::Location("/l/" + id));
}

Delta::DeletedItem Deleted(const QN::UniString& id, const QN::Guid& library = LibraryTest::kLibrary) {
  return Delta::DeletedItem(library, OrvaneLibraryItemId(id));
}

// 2 new, 1 modified and 3 deleted items.
Delta Sample() {
  // Built anew on each call, so a test may change one result and compare it with another. The
  // order of the adds matters, because IsEqualByIdentity compares the lists in order.
  Delta delta("sample");
  delta.AddNewItem(New("Doors/door.gsm"));
  delta.AddNewItem(New("Windows/window.gsm", kOther));
  delta.AddModifiedItem(Modified("Stairs/stair.gsm"));
  delta.AddDeletedItem(Deleted("old1.gsm"));
  delta.AddDeletedItem(Deleted("old2.gsm", kOther));
  delta.AddDeletedItem(Deleted("Sub/old3.gsm"));
  return delta;
}

// The flush comes before the pointer and the size are taken, and the bytes are copied out because
// the channel ends with this function. A failed write is reported by EXPECT_EQ but does not stop
// the test.
std::vector<std::byte> Record(const Delta& delta) {
  IO::MemoryOChannel channel;
  EXPECT_EQ(delta.Write(channel), 0);
  EXPECT_EQ(channel.Flush(), 0);
  const std::byte* bytes = channel.GetDestination();
  return std::vector<std::byte>(bytes, bytes + channel.GetDataSize());
}

// Passes on the result of Delta::Read, 0 on success, so that callers can test for a given error.
// The delta need not be empty: what it holds stays, and the items of the record go behind it.
int32_t ReadRecord(Delta& delta, const std::vector<std::byte>& record) {
  IO::MemoryIChannel channel(record.data(), record.size());
  return delta.Read(channel);
}

// A device whose every write fails.
class FailingChannel : public QN::OChannel {
 protected:
  // Takes no byte, so the first write of a record already fails, and its code can be followed up
  // to the result of Delta::Write.
  int32_t WriteBytes(const void*, size_t) override { return QN::ChannelStatus::DeviceError; }
};

TEST(OrvaneLibraryDeltaTest, TheClassInformationIsBuiltWhenTheLibraryLoads) {
  EXPECT_EQ(Delta::classInfo.GetName(), QN::UniString("OVC::OrvaneLibraryDelta"));
  EXPECT_EQ(Delta::classInfo.GetVersion(), QN::ClassVersion(1, 0));
  // Compares addresses: an instance must hand out the one static description, not an equal copy.
  EXPECT_EQ(&Delta().GetClassInfo(), &Delta::GetClassInfoStatic());
}

TEST(OrvaneLibraryDeltaTest, TheRecordRoundTripsInOrderWithoutTheName) {
  const Delta written = Sample();
  Delta read;
  ASSERT_EQ(ReadRecord(read, Record(written)), 0);
  EXPECT_TRUE(read.IsEqualByIdentity(written));
  // The name is no part of the record: Sample is called "sample", yet the change set read back
  // keeps the empty name it started with.
  EXPECT_EQ(read.GetName(), QN::UniString());
  // Identity covers the library and the item id, so the location and the properties need checks of
  // their own. The second item is used because its library is not the usual one.
  QN::PagedArray<Delta::NewItem, 8> added;
  read.GetNewItems(&added);
  ASSERT_EQ(added.GetSize(), 2u);
  EXPECT_EQ(added[1].library, kOther);
  EXPECT_EQ(added[1].content, IO::Location("/l/Windows/window.gsm"));
  EXPECT_EQ(added[1].properties.Get("LibrarySource3"), QN::UniString("file:///l/Windows/window.gsm"));
  EXPECT_EQ(added[1].properties.GetSize(), 2u);
  EXPECT_EQ(read.GetDeletedItemCount(), 3u);
}

TEST(OrvaneLibraryDeltaTest, ReadingAddsToWhatTheChangeSetHoldsWithoutTheIdentityTest) {
  Delta delta;
  // One item held and two read give three, with Doors/door.gsm in the list twice. AddNewItem would
  // have dropped the second one.
  delta.AddNewItem(New("Doors/door.gsm"));
  ASSERT_EQ(ReadRecord(delta, Record(Sample())), 0);
  EXPECT_EQ(delta.GetNewItemCount(), 3u);
}

TEST(OrvaneLibraryDeltaTest, ARecordOfAnotherMajorVersionIsRefusedAndChangesNothing) {
  IO::MemoryOChannel channel;
  {
    // The right class name with major version 2, where the class has 1.0. The inner block destroys
    // the frame before the flush, so the frame is finished when the bytes are taken.
    QN::OutputFrame frame(channel, QN::ClassInfo("OVC::OrvaneLibraryDelta", QN::ClassVersion(2, 0)));
    channel.WriteULong(0);
  }
  ASSERT_EQ(channel.Flush(), 0);
  std::vector<std::byte> record(channel.GetDestination(), channel.GetDestination() + channel.GetDataSize());
  // Starts from a filled change set, since an empty one could not show that a refused record
  // leaves the items in place.
  Delta delta = Sample();
  EXPECT_EQ(ReadRecord(delta, record), Delta::kOtherVersion);
  EXPECT_EQ(Delta::kOtherVersion, -7003);
  EXPECT_TRUE(delta.IsEqualByIdentity(Sample()));
}

TEST(OrvaneLibraryDeltaTest, AFailingChannelsErrorIsReturned) {
  FailingChannel channel;
  EXPECT_EQ(Sample().Write(channel), QN::ChannelStatus::DeviceError);
}

TEST(OrvaneLibraryDeltaTest, DamagedRecordsFailAtTheirFirstBadReadAndAddNothing) {
  const std::vector<std::byte> whole = Record(Sample());
  // Every cut of the record, and a count far beyond what follows it.
  for (size_t cut = 0; cut < whole.size(); cut += 7) {
    // The cuts run 0, 7, 14 and so on and stay below the full size, so the empty record is tried
    // and the whole one is not. Later cuts come after items that read well, and those must not
    // stay in the change set either.
    SCOPED_TRACE(cut);
    Delta delta;
    EXPECT_NE(ReadRecord(delta, std::vector<std::byte>(whole.begin(), whole.begin() + cut)), 0);
    EXPECT_TRUE(delta.IsEmpty());
  }
  // A body that reads well but whose frame promised more than the input holds.
  std::vector<std::byte> longer = whole;
  // The name has 23 characters of two bytes, so the offset is 4 + 4 + 46 + 2 + 2 = 58. Changing
  // the byte there leaves the body intact, so the error shows after the items have been read, and
  // still none may be added.
  const size_t lengthAt = 4 + 4 + 2 * Delta::classInfo.GetName().GetLength() + 2 + 2;
  longer[lengthAt] = static_cast<std::byte>(static_cast<unsigned>(longer[lengthAt]) + 10);
  Delta unfinished;
  EXPECT_NE(ReadRecord(unfinished, longer), 0);
  EXPECT_TRUE(unfinished.IsEmpty());

  IO::MemoryOChannel channel;
  {
    QN::OutputFrame frame(channel, Delta::classInfo);
    // A count of 2147483647 with no item behind it, in a frame that is itself complete. The count
    // has to be recognised as damaged data.
    channel.Write(int32_t{0x7fffffff});
  }
  ASSERT_EQ(channel.Flush(), 0);
  Delta delta;
  std::vector<std::byte> huge(channel.GetDestination(), channel.GetDestination() + channel.GetDataSize());
  EXPECT_EQ(ReadRecord(delta, huge), QN::ChannelStatus::DamagedData);
  EXPECT_TRUE(delta.IsEmpty());
}

TEST(OrvaneLibraryDeltaTest, IdentityIsTheLibraryAndTheExactItemId) {
  Delta delta;
  Delta::NewItem first = New("Doors/door.gsm");
  Delta::NewItem again = New("Doors/door.gsm");
  // Changes a property but not the identity, so this add must be dropped and the text/plain of the
  // first item must survive.
  again.properties.Put("mime-type", "other");
  delta.AddNewItem(first);
  delta.AddNewItem(again);
  // The same duplicate handed over as an rvalue: this way of adding has to make the same identity
  // test.
  Delta::NewItem movedIn = New("Doors/door.gsm");
  movedIn.properties.Put("mime-type", "moved in");
  delta.AddNewItem(std::move(movedIn));
  delta.AddNewItem(New("Doors/DOOR.gsm"));
  delta.AddNewItem(New("Doors/door.gsm", kOther));
  // Duplicates are looked for within one list, so an identity in the new items may stand among the
  // modified ones as well.
  delta.AddModifiedItem(Modified("Doors/door.gsm"));
  QN::PagedArray<Delta::NewItem, 8> added;
  delta.GetNewItems(&added);
  ASSERT_EQ(added.GetSize(), 3u) << "a duplicate keeps the first; case and library make other items";
  EXPECT_EQ(added[0].properties.Get("mime-type"), QN::UniString("text/plain"));
  EXPECT_EQ(added[1].itemId.GetText(), QN::UniString("Doors/DOOR.gsm"));
  EXPECT_TRUE(delta.ContainsModifiedItem(Modified("Doors/door.gsm"))) << "one identity in two lists";
  // The argument is a newly built item, so the deletion finds its target by identity, and the
  // exact case keeps Doors/door.gsm in the list.
  delta.DeleteNewItem(New("Doors/DOOR.gsm"));
  EXPECT_FALSE(delta.ContainsNewItem(New("Doors/DOOR.gsm")));
  EXPECT_TRUE(delta.ContainsNewItem(New("Doors/door.gsm")));
}

TEST(OrvaneLibraryDeltaTest, SetOperationsWorkOnIdentity) {
  Delta delta = Sample();
  Delta same = Sample();
  delta.Concatenate(same);
  EXPECT_TRUE(delta.IsEqualByIdentity(Sample())) << "concatenating known identities changes nothing";

  Delta reordered;
  reordered.AddNewItem(New("Windows/window.gsm", kOther));
  reordered.AddNewItem(New("Doors/door.gsm"));
  Delta ordered;
  ordered.AddNewItem(New("Doors/door.gsm"));
  ordered.AddNewItem(New("Windows/window.gsm", kOther));
  EXPECT_FALSE(reordered.IsEqualByIdentity(ordered)) << "order counts";

  // ordered holds new items alone, so the subtraction empties that list and leaves the deleted
  // items as they are.
  delta.Subtract(ordered);
  EXPECT_EQ(delta.GetNewItemCount(), 0u);
  EXPECT_EQ(delta.GetDeletedItemCount(), 3u);
  delta.Clear();
  EXPECT_TRUE(delta.IsEmpty());
  EXPECT_EQ(delta.GetName(), QN::UniString("sample"));
}

// The identity tests follow every way the lists change: an identity read in twice stays until both are gone, a
// subtraction removes the first ones and keeps the order of the rest, and a copy tests as its original.
TEST(OrvaneLibraryDeltaTest, TheIdentityTestsFollowEveryChangeOfTheLists) {
  Delta twice;
  twice.AddNewItem(New("Doors/door.gsm"));
  // The list is now door, window, door, because reading makes no identity test.
  ASSERT_EQ(ReadRecord(twice, Record(Sample())), 0);
  twice.AddNewItem(New("a.gsm"));
  // Takes out the first door and leaves window, door, a.gsm. Identity bookkeeping that forgot the
  // door here would answer the next check wrongly.
  twice.DeleteNewItem(New("Doors/door.gsm"));
  EXPECT_TRUE(twice.ContainsNewItem(New("Doors/door.gsm"))) << "the one read in is still there";
  // Dropped as a duplicate, so the count stays 3. The next delete leaves two items, and the add
  // after it brings the count back to 3.
  twice.AddNewItem(New("Doors/door.gsm"));
  EXPECT_EQ(twice.GetNewItemCount(), 3u);
  twice.DeleteNewItem(New("Doors/door.gsm"));
  EXPECT_FALSE(twice.ContainsNewItem(New("Doors/door.gsm")));
  twice.AddNewItem(New("Doors/door.gsm"));
  EXPECT_EQ(twice.GetNewItemCount(), 3u) << "added again once gone";

  // Each list read in twice over: x y z x y z; then x twice and y once are subtracted.
  Delta listed;
  for (const char* id : {"x.gsm", "y.gsm", "z.gsm"}) listed.AddDeletedItem(Deleted(id));
  // The record is complete before Read starts, so a change set can take in its own items.
  ASSERT_EQ(ReadRecord(listed, Record(listed)), 0);
  Delta x;
  x.AddDeletedItem(Deleted("x.gsm"));
  Delta removed;
  removed.AddDeletedItem(Deleted("x.gsm"));
  removed.AddDeletedItem(Deleted("y.gsm"));
  // removed becomes x y x, and a subtraction counts occurrences: from x y z x y z go both x and
  // the first y, which leaves z y z. Removing all matches would leave z z.
  ASSERT_EQ(ReadRecord(removed, Record(x)), 0);
  listed.Subtract(removed);
  Delta expected;
  expected.AddDeletedItem(Deleted("z.gsm"));
  expected.AddDeletedItem(Deleted("y.gsm"));
  Delta z;
  z.AddDeletedItem(Deleted("z.gsm"));
  // The second z has to be read in, because AddDeletedItem would drop it as a duplicate.
  ASSERT_EQ(ReadRecord(expected, Record(z)), 0);
  EXPECT_TRUE(listed.IsEqualByIdentity(expected)) << "z y z";
  EXPECT_FALSE(listed.ContainsDeletedItem(Deleted("x.gsm")));
  EXPECT_TRUE(listed.ContainsDeletedItem(Deleted("y.gsm")));

  const Delta copy = listed;
  Delta joined = copy;
  joined.Concatenate(Sample());
  joined.Concatenate(copy);
  EXPECT_EQ(joined.GetDeletedItemCount(), 6u) << "z y z, and Sample's three";
  // Subtracts a change set from itself, the doubled z included: the lists being shortened are also
  // the ones that say what to remove.
  joined.Subtract(joined);
  EXPECT_TRUE(joined.IsEmpty());
}

class OrvaneLibraryDeltaChannelTest : public LibraryTest::LibraryTest {
 protected:
  // A folder "outside" beside the local folder, and a symbolic link "Linked" to it in the local folder.
  void LinkToOutside() const {
    // The target is made before the link. Making the link throws if "Linked" exists already, so a
    // test can call this once.
    std::filesystem::create_directories(temp_.Path() / "outside");
    std::filesystem::create_directory_symlink(temp_.Path() / "outside", LocalPath("Linked"));
  }
};

TEST_F(OrvaneLibraryDeltaChannelTest, WriteChannelsStayBelowTheRootAndMakeTheirFolders) {
  Delta delta;
  struct Row {
    const char* id;
    bool written;
  };
  // Paths that climb out come in several forms: a leading .., an absolute path, a drive letter,
  // and a/../../escape.gsm, which amounts to ../escape.gsm. The empty id names no file. The
  // .version ending counts in the last part of an id: Sub/v.version is refused, while Old.version
  // is an ordinary folder.
  for (const Row row : {Row{"Doors/Inner/door.gsm", true}, Row{"../escape.gsm", false}, Row{"/etc/escape", false},
                        Row{"C:/escape.gsm", false}, Row{"a/../../escape.gsm", false}, Row{"", false},
                        Row{"Sub/v.version", false}, Row{"Old.version/door.gsm", true}}) {
    SCOPED_TRACE(row.id);
    QN::CountedPtr<QN::OBinaryChannel> channel = delta.GetWriteChannel(OrvaneLibraryItemId(row.id), Local());
    EXPECT_EQ(channel.IsNull(), !row.written);
    if (channel.IsNull()) continue;
    channel->Write("bytes", 5);
    channel->Close();
  }
  EXPECT_EQ(ReadLocal("Doors/Inner/door.gsm"), std::string("bytes"));
  EXPECT_EQ(ReadLocal("Old.version/door.gsm"), std::string("bytes"));
  // A null channel alone would not show that nothing was created on the way to the refusal.
  EXPECT_FALSE(std::filesystem::exists(temp_.Path() / "escape.gsm"));
  EXPECT_FALSE(std::filesystem::exists(LocalPath("Sub/v.version")));
  delta.DeleteChannel(OrvaneLibraryItemId("Doors/Inner/door.gsm"), Local());
  EXPECT_FALSE(ReadLocal("Doors/Inner/door.gsm").has_value());
}

TEST_F(OrvaneLibraryDeltaChannelTest, ADeleteChannelDeletesAFileButNeverAFolderNorAVersionSideFile) {
  WriteLocal("Objects/door.gsm", "door");
  WriteLocal("Objects/my-unsent-work.gsm", "not sent yet");
  WriteLocal("Objects/door.gsm.version", "3");
  Delta delta;
  delta.DeleteChannel(OrvaneLibraryItemId("Objects/door.gsm.version"), Local());
  EXPECT_EQ(ReadLocal("Objects/door.gsm.version"), std::string("3"));
  delta.DeleteChannel(OrvaneLibraryItemId("Objects"), Local());
  EXPECT_EQ(ReadLocal("Objects/door.gsm"), std::string("door"));
  EXPECT_EQ(ReadLocal("Objects/my-unsent-work.gsm"), std::string("not sent yet"));
  delta.DeleteChannel(OrvaneLibraryItemId("Objects/door.gsm"), Local());
  EXPECT_FALSE(ReadLocal("Objects/door.gsm").has_value());
  EXPECT_TRUE(ReadLocal("Objects/my-unsent-work.gsm").has_value());
}

TEST_F(OrvaneLibraryDeltaChannelTest, AReadChannelGivesTheSizeAndRefusesFilesOf4GiBOrMore) {
  Delta delta;
  WriteLocal("small.gsm", "12345");
  std::filesystem::resize_file(LocalPath("small.gsm"), 5);
  WriteLocal("huge.gsm", "");
  // 1 << 32 is 4294967296, one more than the largest uint32_t; cut to 32 bits, this size would
  // read as 0.
  std::filesystem::resize_file(LocalPath("huge.gsm"), uint64_t{1} << 32);  // sparse: no disk is used
  // Neither result expected below is 1, so both the 5 and the reset to 0 must come from the call.
  uint32_t size = 1;
  QN::CountedPtr<QN::IBinaryChannel> channel = delta.GetReadChannel(Local("small.gsm"), size);
  ASSERT_FALSE(channel.IsNull());
  EXPECT_EQ(size, 5u);
  size = 1;
  EXPECT_TRUE(delta.GetReadChannel(Local("huge.gsm"), size).IsNull());
  EXPECT_EQ(size, 0u);
  EXPECT_TRUE(delta.GetReadChannel(Local("missing.gsm"), size).IsNull());
}

// The size and the bytes are those of the one file opened: a file put in its place afterwards is not read, and
// the file written over in place afterwards, longer or shorter, fails the read instead of giving a cut part.
TEST_F(OrvaneLibraryDeltaChannelTest, AReadChannelGivesTheFileItOpenedWholeOrFails) {
  Delta delta;
  WriteLocal("a.gsm", "12345");
  uint32_t size = 0;
  QN::CountedPtr<QN::IBinaryChannel> channel = delta.GetReadChannel(Local("a.gsm"), size);
  ASSERT_FALSE(channel.IsNull());
  WriteLocal("b.gsm", "a longer file put in its place");
  // The rename gives the path another file, while the open channel still refers to the old one.
  std::filesystem::rename(LocalPath("b.gsm"), LocalPath("a.gsm"));
  EXPECT_EQ(size, 5u);
  QN::IChannelX replaced(*channel);
  const std::vector<std::byte> bytes = replaced.ReadBlock(size);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), "12345");

  // One byte longer and one byte shorter than the 5 announced. With 123456 the first five bytes
  // would still read well, so a check for a short read is not enough.
  for (const char* saved : {"123456", "1234"}) {
    SCOPED_TRACE(saved);
    WriteLocal("a.gsm", "12345");
    channel = delta.GetReadChannel(Local("a.gsm"), size);
    ASSERT_FALSE(channel.IsNull());
    WriteLocal("a.gsm", saved);  // truncated and written again: the same file
    QN::IChannelX changed(*channel);
    EXPECT_THROW(changed.ReadBlock(size), QN::IOException);
  }
}

// An upload's content is never waited on, nor read through a link: a FIFO, a file another program holds under
// its exclusive lock (on this very thread, which would wait for ever) and a link each give no channel, at once.
TEST_F(OrvaneLibraryDeltaChannelTest, AReadChannelNeverWaitsNorReadsThroughALink) {
  Delta delta;
  // Opening a FIFO for reading normally blocks until a writer opens it.
  ASSERT_EQ(::mkfifo(LocalPath("pipe.gsm").c_str(), 0600), 0);
  WriteLocal("held.gsm", "held");
  IO::File holder(Local("held.gsm"));
  ASSERT_EQ(holder.Open(IO::File::LockExclusive), IO::Error::NoError);
  LinkToOutside();
  OVCTest::WriteFileText(temp_.Path() / "outside" / "secret.gsm", "outside the library");
  std::filesystem::create_symlink(temp_.Path() / "outside" / "secret.gsm", LocalPath("linked.gsm"));
  for (const char* name : {"pipe.gsm", "held.gsm", "linked.gsm"}) {
    SCOPED_TRACE(name);
    // Both start at values other than those expected, so a call that set nothing would fail the
    // checks.
    uint32_t size = 1;
    bool opened = true;
    const auto open = [&] { opened = !delta.GetReadChannel(Local(name), size).IsNull(); };
    // Gives an open that got stuck what it waits for, a writer on the FIFO and the release of the
    // lock.
    const auto unblock = [&] {
      ::LibraryTest::OpenWriteSide(LocalPath("pipe.gsm"));
      holder.Close();
    };
    EXPECT_TRUE(::LibraryTest::EndsWithoutWaiting(open, unblock));
    EXPECT_FALSE(opened);
    EXPECT_EQ(size, 0u);
  }
}

// A folder swapped for a link to another user's folder right after it was looked up leads no write channel out
// of the library folder: the item is written into the folder looked up.
TEST_F(OrvaneLibraryDeltaChannelTest, AWriteChannelGoesNowhereThroughAFolderSwappedForALink) {
  const std::filesystem::path outside = temp_.Path() / "outside";
  // Deep exists on both sides, so a write that followed the path again after the swap would
  // succeed in the wrong folder and be seen there.
  std::filesystem::create_directories(outside / "Deep");
  std::filesystem::create_directories(LocalPath("Sub/Deep"));
  Delta delta;
  {
    const ::LibraryTest::FolderSwappedForALink swap(LocalPath("Sub"), "Deep", outside, temp_.Path() / "moved");
    QN::CountedPtr<QN::OBinaryChannel> channel =
        delta.GetWriteChannel(OrvaneLibraryItemId("Sub/Deep/new.gsm"), Local());
    ASSERT_FALSE(channel.IsNull());
    channel->Write("bytes", 5);
    channel->Close();
    // Confirms that the swap took place, or the checks below would look at an ordinary write.
    EXPECT_TRUE(swap.Swapped());
  }
  EXPECT_FALSE(std::filesystem::exists(outside / "Deep" / "new.gsm"));
  EXPECT_EQ(OVCTest::ReadFileText(temp_.Path() / "moved" / "Deep" / "new.gsm"), "bytes");
}

// Items are written and deleted in the library folder itself: never through a link to a folder in it.
TEST_F(OrvaneLibraryDeltaChannelTest, WriteAndDeleteChannelsNeverGoThroughAFolderLink) {
  LinkToOutside();
  OVCTest::WriteFileText(temp_.Path() / "outside" / "kept.gsm", "outside the library");
  Delta delta;
  // The first id has the link as its direct folder; the second would also need a new folder behind
  // the link, which must not be made either.
  EXPECT_TRUE(delta.GetWriteChannel(OrvaneLibraryItemId("Linked/new.gsm"), Local()).IsNull());
  EXPECT_TRUE(delta.GetWriteChannel(OrvaneLibraryItemId("Linked/Deeper/new.gsm"), Local()).IsNull());
  // kept.gsm exists behind the link, so its unchanged text below shows that the deletion did not
  // follow it.
  delta.DeleteChannel(OrvaneLibraryItemId("Linked/kept.gsm"), Local());
  EXPECT_FALSE(std::filesystem::exists(temp_.Path() / "outside" / "new.gsm"));
  EXPECT_FALSE(std::filesystem::exists(temp_.Path() / "outside" / "Deeper"));
  EXPECT_EQ(OVCTest::ReadFileText(temp_.Path() / "outside" / "kept.gsm"), "outside the library");
}

}  // namespace
