#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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
std::string Ids(const MailList& mails) {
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
    EXPECT_EQ(Ids(merged), c.merged);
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
  ASSERT_EQ(Ids(merged), "abc");
  EXPECT_TRUE(merged[0]->IsRead());
  EXPECT_TRUE(merged[0]->IsHistorical());
  EXPECT_TRUE(merged[0]->IsModify());
  EXPECT_FALSE(ours[0]->IsRead()) << "this process's message is never changed in place";
  EXPECT_EQ(merged[1].Get(), ours[1].Get());
  EXPECT_FALSE(merged[1]->IsModify()) << "the file's flag of a mark this process holds too does not come back";
  EXPECT_EQ(merged[2].Get(), ours[2].Get());
  EXPECT_TRUE(merged[2]->IsModify());
}

}  // namespace
