#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <OVCTest/TempFolder.hpp>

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

}  // namespace
