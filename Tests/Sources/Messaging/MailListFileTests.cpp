#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <OVCTest/FileText.hpp>
#include <OVCTest/OwnerOnlyEntries.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/ScopeExit.hpp>

#include "Messaging/ClientMail.hpp"
#include "Messaging/MailListFile.hpp"

namespace {

using OVC::ClientMail;

// A list far larger than the block in which the writer hands its bytes to the file, with one message larger
// than a block itself, reads back whole and in its order.
TEST(MailListFileTest, AListLargerThanTheWritersBlockReadsBackWholeInItsOrder) {
  OVCTest::TempFolder folder;
  const IO::Location file =
      OVC::MailListFile::LocationIn(IO::Location(QN::UniString(folder.Path().string())), OVC::MailListFile::kInboxName);
  std::vector<ClientMail> mails(300);
  for (size_t i = 0; i < mails.size(); ++i) {
    mails[i].SetId(QN::UniString::Printf("id-%d", static_cast<int>(i)));
    const size_t length = i == 150 ? 100'000 : 600;
    mails[i].SetBodyText(QN::UniString(std::string(length, static_cast<char>('a' + i % 26))));
  }
  std::vector<const ClientMail*> written;
  for (const ClientMail& mail : mails) written.push_back(&mail);
  ASSERT_EQ(OVC::MailListFile::Write(file, written), 0);

  std::vector<QN::UniString> ids;
  std::vector<QN::UniString> bodies;
  ASSERT_EQ(OVC::MailListFile::Read(file,
                                    [&](const ClientMail& mail) {
                                      ids.push_back(mail.GetId());
                                      bodies.push_back(mail.GetBodyText());
                                    }),
            0);
  ASSERT_EQ(ids.size(), mails.size());
  for (size_t i = 0; i < mails.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ids[i], mails[i].GetId());
    EXPECT_EQ(bodies[i], mails[i].GetBodyText());
  }
}

// A message list is the user's alone whatever the umask, also where a file others could read was before;
// a link planted at its name is replaced by the list, and the file it pointed to stays as it was.
TEST(MailListFileTest, AListIsTheUsersAloneAndALinkAtItsNameIsReplaced) {
  const QN::ScopeExit restore([previous = OVCTest::SetUmask(0)] { OVCTest::SetUmask(previous); });
  OVCTest::TempFolder folder;
  const OVCTest::TempFolder elsewhere;
  OVCTest::WriteFileText(elsewhere.Path() / "victim.txt", "kept");
  OVCTest::WriteFileText(folder.Path() / OVC::MailListFile::kOutboxName, "");
  std::filesystem::permissions(folder.Path() / OVC::MailListFile::kOutboxName, std::filesystem::perms(0644));
  std::filesystem::create_symlink(elsewhere.Path() / "victim.txt", folder.Path() / OVC::MailListFile::kInboxName);
  std::filesystem::permissions(folder.Path(), std::filesystem::perms(0700));
  ClientMail mail;
  mail.SetId("id-1");
  for (const char* name : {OVC::MailListFile::kInboxName, OVC::MailListFile::kOutboxName}) {
    SCOPED_TRACE(name);
    const IO::Location file = OVC::MailListFile::LocationIn(IO::Location(QN::UniString(folder.Path().string())), name);
    ASSERT_EQ(OVC::MailListFile::Write(file, {&mail}), 0);
  }
  EXPECT_EQ(OVCTest::EntriesNotOwnerOnly(folder.Path()), std::vector<std::string>{});
  EXPECT_EQ(OVCTest::ReadFileText(elsewhere.Path() / "victim.txt"), "kept");
}

}  // namespace
