#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <OVCTest/ChildProcesses.hpp>
#include <OVCTest/KilledWriter.hpp>
#include <OVCTest/TempFolder.hpp>

#include "Messaging/ClientMail.hpp"
#include "Messaging/MailListFile.hpp"

namespace {

std::vector<std::string> Entries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A writer of the inbox killed in the middle of its write leaves its temporary file; the user's next write of
// the inbox removes it, and the file holds the new list.
TEST(MailListFileAcrossProcessesTest, TheNextWriteOfTheInboxRemovesWhatAKilledWriterLeft) {
  OVCTest::TempFolder folder;
  const IO::Location inbox =
      OVC::MailListFile::LocationIn(IO::Location(QN::UniString(folder.Path().string())), OVC::MailListFile::kInboxName);
  OVCTest::ChildProcesses children;
  ASSERT_GT(OVCTest::KillWriterMidReplacement(children, inbox, "half"), 0);
  const std::vector<std::string> debris = Entries(folder.Path());
  ASSERT_EQ(debris.size(), 1u);
  ASSERT_EQ(debris[0].rfind(".ovc-tmp-", 0), 0u) << debris[0];

  OVC::ClientMail mail;
  mail.SetId("m-1");
  mail.SetBodyText("kept");
  ASSERT_EQ(OVC::MailListFile::Write(inbox, {&mail}), 0);
  EXPECT_EQ(Entries(folder.Path()), std::vector<std::string>{OVC::MailListFile::kInboxName});
  std::vector<QN::UniString> bodies;
  EXPECT_EQ(OVC::MailListFile::Read(inbox, [&](const OVC::ClientMail& read) { bodies.push_back(read.GetBodyText()); }),
            0);
  EXPECT_EQ(bodies, std::vector<QN::UniString>{"kept"});
}

}  // namespace
