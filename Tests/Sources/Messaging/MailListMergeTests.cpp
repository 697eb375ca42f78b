#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <IO/Location.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/NamedSemaphore.hpp>

#include "Messaging/MailListFileLock.hpp"
#include "Messaging/MailListMerge.hpp"

namespace {

using OVC::ClientMail;
using OVC::MailListFile::Found;
using OVC::MailListMerge::Entry;
using MailRef = QN::Ref<ClientMail>;
using MailList = QN::Array<MailRef>;

// One message per letter, the letter its id.
MailList Mails(const std::string& ids) {
  MailList mails;
  for (const char id : ids) {
    MailRef mail(new ClientMail());
    mail->SetId(QN::UniString(std::string(1, id)));
    mails.Push(mail);
  }
  return mails;
}

// The ids of `mails`, one letter each.
std::string JoinedIds(const MailList& mails) {
  std::string ids;
  for (const MailRef& mail : mails) ids += mail->GetId().ToUtf8();
  return ids;
}

// What each side changed since the base comes through; a change both sides made the same way counts once; a
// message either side removed stays out, also when the other side still holds it unchanged, unless the file's
// side is a read that found only part of the file.
TEST(MailListMergeTest, EachSidesAdditionsAndRemovalsSinceTheBaseComeThroughOnce) {
  struct Case {
    const char* name;
    std::string base;
    std::string onFile;
    std::string ours;
    std::string merged;
    Found found = Found::WholeList;
  };
  const Case cases[] = {
      {"nothing changed", "abc", "abc", "abc", "abc"},
      {"the other process added one", "ab", "abx", "ab", "abx"},
      {"this process added one", "ab", "ab", "aby", "aby"},
      {"both added, each its own", "ab", "abx", "aby", "abxy"},
      {"both added the same message", "ab", "abx", "abx", "abx"},
      {"the other process removed one", "abc", "bc", "abc", "bc"},
      {"this process removed one", "abc", "abc", "bc", "bc"},
      {"each removed another one", "abc", "bc", "ac", "c"},
      {"the other removed one, this one added one", "abc", "bc", "abcy", "bcy"},
      {"never read: the file's first, then this process's", "", "ab", "x", "abx"},
      {"never read, one message on both sides", "", "ab", "b", "ab"},
      {"an id held twice, one removed here", "aab", "aab", "ab", "ab"},
      {"an id held twice, a third added there, one removed here", "aa", "aaa", "a", "aa"},
      // A read that found part of the file: what it lacks may be lost to damage, so it removed nothing.
      {"part of the file: a message it lacks stays", "abc", "ac", "abc", "acb", Found::PartOfList},
      {"part of the file: its additions come", "ab", "bx", "ab", "bxa", Found::PartOfList},
      {"part of the file: this process's removals apply", "abc", "bc", "ac", "ca", Found::PartOfList},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MailList merged = OVC::MailListMerge::MergeLists<QN::Counter>(
        Mails(c.onFile), c.found, OVC::MailListMerge::CountIds(Mails(c.base)), Mails(c.ours));
    EXPECT_EQ(JoinedIds(merged), c.merged);
  }
}

// A removal of an id held twice takes the first message of that id, as the outbox's own removals do: what stays
// of the id is paired with the other side's copy of that same message, never with a copy of the one removed.
TEST(MailListMergeTest, ARemovalOfAnIdHeldTwiceTakesTheFirst) {
  struct Case {
    const char* name;
    std::string base;
    std::string onFile;
    std::string ours;
    std::vector<std::pair<size_t, size_t>> merged;  // (place on file, place here)
  };
  constexpr size_t kNone = Entry::kNone;
  const Case cases[] = {
      {"removed here", "aa", "aa", "a", {{1, 0}}},
      {"removed there", "aa", "a", "aa", {{0, 1}}},
      {"removed there, one added here", "aa", "a", "aaa", {{0, 1}, {kNone, 2}}},
      {"removed here, one added there", "aa", "aaa", "a", {{1, 0}, {2, kNone}}},
      {"removed on both sides: the same first one", "aaa", "aa", "aa", {{0, 0}, {1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MailList onFile = Mails(c.onFile);
    const MailList ours = Mails(c.ours);
    std::vector<std::pair<size_t, size_t>> merged;
    for (const Entry& entry :
         OVC::MailListMerge::Merge(OVC::MailListFile::Pointers(onFile), Found::WholeList,
                                   OVC::MailListMerge::CountIds(Mails(c.base)), OVC::MailListFile::Pointers(ours))) {
      merged.emplace_back(entry.onFile, entry.ours);
    }
    EXPECT_EQ(merged, c.merged);
  }
}

// A message both sides hold keeps the read and completed marks either side set; where the file's copy has one
// this process's lacks, the merged message is a new one with the file's modified flag too (the server may not
// have heard of that mark), and this process's message is left as it was.
TEST(MailListMergeTest, AMessageBothHoldKeepsTheMarksOfEither) {
  const MailList onFile = Mails("abc");
  const MailList ours = Mails("abc");
  onFile[0]->SetRead();
  onFile[0]->SetModify(/*modify=*/true);
  ours[0]->SetHistorical();
  onFile[1]->SetRead();  // this process's own earlier save, before it told the server
  onFile[1]->SetModify(/*modify=*/true);
  ours[1]->SetRead();  // told the server already: no longer modified here
  ours[2]->SetRead();
  ours[2]->SetModify(/*modify=*/true);
  const MailList merged =
      OVC::MailListMerge::MergeLists<QN::Counter>(onFile, Found::WholeList, OVC::MailListMerge::CountIds(onFile), ours);
  ASSERT_EQ(JoinedIds(merged), "abc");
  EXPECT_TRUE(merged[0]->IsRead());
  EXPECT_TRUE(merged[0]->IsHistorical());
  EXPECT_TRUE(merged[0]->IsModify());
  EXPECT_FALSE(ours[0]->IsRead()) << "this process's message is never changed in place";
  EXPECT_EQ(merged[1].Get(), ours[1].Get());
  EXPECT_FALSE(merged[1]->IsModify()) << "the file's flag of a mark this process holds too does not come back";
  EXPECT_EQ(merged[2].Get(), ours[2].Get());
  EXPECT_TRUE(merged[2]->IsModify());
}

// A list file in a folder of its own, saved as the message client saves "Mails.dat": under the file's lock,
// merged against the base of this process's last read or write.
class MailListSaveTest : public ::testing::Test {
 protected:
  void SetUp() override { QN::NamedSemaphore::SetFolder(locks_.Path() / "locks"); }
  void TearDown() override { QN::NamedSemaphore::SetFolder({}); }

  // This process's save of `ours`.
  int32_t Save(const MailList& ours) {
    const OVC::MailListFileLock fileLock(file_);
    return OVC::MailListMerge::SaveMerged<QN::Counter>(file_, base_, ours);
  }
  // Another process's save: the file replaced with `mails`.
  void SaveElsewhere(const MailList& mails) {
    const OVC::MailListFileLock fileLock(file_);
    ASSERT_EQ(OVC::MailListFile::Write(file_, OVC::MailListFile::Pointers(mails)), 0);
  }
  // The file's messages, one letter each, capital when the message is read.
  std::string OnFile() const {
    std::string ids;
    OVC::MailListFile::Read(file_, [&ids](const ClientMail& mail) {
      const char id = mail.GetId().ToUtf8().front();
      ids += mail.IsRead() ? static_cast<char>(std::toupper(id)) : id;
    });
    return ids;
  }
  // Starts again: no file, and nothing read or written.
  void Restart() {
    std::filesystem::remove(Path());
    base_ = {};
  }
  std::filesystem::path Path() const { return folder_.Path() / OVC::MailListFile::kInboxName; }

 private:
  OVCTest::TempFolder folder_;
  OVCTest::TempFolder locks_;
  const IO::Location file_ = IO::LocationFromPath(QN::UniString(Path().string()));
  OVC::MailListMerge::Base<MailList> base_;
};

// Another process's save that left the file as long as before, its time set back to what it was (a file
// system's coarse times, or a save within the same tick, look the same): this process's next save still finds
// the change and merges it, since only the file's content tells it holds what this process last wrote.
TEST_F(MailListSaveTest, AnotherProcesssSaveOfTheSameSizeAndTimeIsMerged) {
  struct Case {
    const char* name;
    std::function<void(MailList&)> change;  // another process's change to the list this process saved
    std::string merged;
  };
  const Case cases[] = {
      {"a message replaced by one of the same size", [](MailList& mails) { mails = Mails("ac"); }, "acd"},
      {"a message marked read", [](MailList& mails) { mails[0]->SetRead(); }, "Abd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    MailList ours = Mails("ab");
    ASSERT_EQ(Save(ours), 0);
    const auto size = std::filesystem::file_size(Path());
    const auto time = std::filesystem::last_write_time(Path());
    MailList theirs = Mails("ab");
    c.change(theirs);
    SaveElsewhere(theirs);
    ASSERT_EQ(std::filesystem::file_size(Path()), size);
    std::filesystem::last_write_time(Path(), time);

    ours.Push(Mails("d")[0]);
    ASSERT_EQ(Save(ours), 0);
    EXPECT_EQ(OnFile(), c.merged);
  }
}

// A save that merged in another process's message or mark wrote a list that is not this process's: the file,
// unchanged since, still holds that message or mark, and every later save keeps it.
TEST_F(MailListSaveTest, WhatAMergeKeptOfAnotherProcesssSaveOutlivesTheSavesAfterIt) {
  struct Case {
    const char* name;
    std::function<void(MailList&)> change;
    std::string merged;
    std::string savedAgain;
  };
  const Case cases[] = {
      {"a message added there", [](MailList& mails) { mails.Push(Mails("x")[0]); }, "abxc", "abxcd"},
      {"a message marked read there", [](MailList& mails) { mails[0]->SetRead(); }, "Abc", "Abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    MailList ours = Mails("ab");
    ASSERT_EQ(Save(ours), 0);
    MailList theirs = Mails("ab");
    c.change(theirs);
    SaveElsewhere(theirs);

    ours.Push(Mails("c")[0]);
    ASSERT_EQ(Save(ours), 0);
    EXPECT_EQ(OnFile(), c.merged);
    ours.Push(Mails("d")[0]);
    ASSERT_EQ(Save(ours), 0);
    EXPECT_EQ(OnFile(), c.savedAgain);
  }
}

}  // namespace
