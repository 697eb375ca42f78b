#include <gtest/gtest.h>

#include <string>

#include <OVCTest/FileText.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QNPref/FixPathSession.hpp>
#include <QNPref/Key.hpp>
#include <QNPref/Store.hpp>

namespace QNPref {
namespace {

const QN::UniString kServerKey = "SOFTWARE\\Brassvane\\Velmo Server";

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override { Store::GetInstance().UseMemory(); }
  void TearDown() override {
    Store::GetInstance().SetOpenFailure(false);
    Store::GetInstance().UseDefaultFolder();
  }
};

// Reads one value through the public functions, closing every key it opened.
bool ReadServerFolder(QN::UniString& folder) {
  Key* root = OpenRootKey(kMachineDomain, kServerKey);
  if (root == nullptr) return false;
  int64_t version = 0;
  bool found = false;
  if (GetLongValue(*root, "Master Module Version", version)) {
    Key* sub = OpenSubKey(*root, QN::UniString::Printf("%lld", static_cast<long long>(version)));
    found = sub != nullptr && GetStringValue(*sub, "Velmo Server Folder Path", folder);
    CloseRootKey(sub);
  }
  CloseRootKey(root);
  return found;
}

TEST_F(PreferencesTest, PreloadedKeysReadBackThroughSubkeys) {
  Key* root = OpenRootKey(kMachineDomain, kServerKey, true);
  ASSERT_NE(root, nullptr);
  EXPECT_TRUE(SetLongValue(*root, "Master Module Version", 1720));
  Key* sub = OpenSubKey(*root, "1720", true);
  EXPECT_TRUE(SetStringValue(*sub, "Velmo Server Folder Path", "/opt/velmo"));
  CloseRootKey(sub);
  CloseRootKey(root);

  QN::UniString folder;
  EXPECT_TRUE(ReadServerFolder(folder));
  EXPECT_EQ(folder, QN::UniString("/opt/velmo"));

  Key* lower = OpenRootKey(kMachineDomain, "software\\BRASSVANE\\velmo server\\");
  ASSERT_NE(lower, nullptr);  // paths and names compare without regard to case
  int64_t version = 0;
  EXPECT_TRUE(GetLongValue(*lower, "master module version", version));
  EXPECT_EQ(version, 1720);
  QN::UniString wrongKind;
  EXPECT_FALSE(GetStringValue(*lower, "Master Module Version", wrongKind));
  CloseRootKey(lower);
}

TEST_F(PreferencesTest, MissingKeysAndInjectedFailuresDoNotOpen) {
  EXPECT_EQ(OpenRootKey(kMachineDomain, kServerKey), nullptr);
  EXPECT_EQ(OpenRootKey(kUserDomain, kServerKey), nullptr);
  CloseRootKey(OpenRootKey(kMachineDomain, kServerKey, true));
  Store::GetInstance().SetOpenFailure(true);
  EXPECT_EQ(OpenRootKey(kMachineDomain, kServerKey), nullptr);
  FixPathSession session("");
  EXPECT_FALSE(session.IsOpen());
  EXPECT_EQ(session.GetLongValue("ProjectLogStart", 99), 99);
  EXPECT_FALSE(session.SetLongValue("ProjectLogStart", 1));
}

TEST_F(PreferencesTest, SessionValuesPersistInTheDomainFile) {
  OVCTest::TempFolder root;
  Store::GetInstance().UseFolder(root.Path());
  {
    FixPathSession session("");
    EXPECT_EQ(session.GetLongValue("ProjectLogStart", 5), 5);
    EXPECT_TRUE(session.SetLongValue("ProjectLogStart", 1700000000));
    EXPECT_TRUE(session.SetStringValue("Note", "tab\there\nand a \\ backslash"));
  }
  FixPathSession again("");
  EXPECT_EQ(again.GetLongValue("ProjectLogStart", 5), 1700000000);
  EXPECT_EQ(again.GetStringValue("Note", ""), QN::UniString("tab\there\nand a \\ backslash"));
  EXPECT_TRUE(std::filesystem::exists(root.Path() / "domain-1.prefs"));
}

TEST_F(PreferencesTest, UnreadableLinesSurviveAWrite) {
  OVCTest::TempFolder root;
  Store::GetInstance().UseFolder(root.Path());
  OVCTest::WriteFileText(root.Path() / "domain-1.prefs", "garbage line\nI\tsoftware\\ovclient\tCount\tnot-a-number\n");
  FixPathSession session("");
  EXPECT_EQ(session.GetLongValue("Count", 3), 3);
  EXPECT_TRUE(session.SetLongValue("Other", 1));
  const std::string text = OVCTest::ReadFileText(root.Path() / "domain-1.prefs");
  EXPECT_NE(text.find("garbage line"), std::string::npos);
  EXPECT_NE(text.find("not-a-number"), std::string::npos);
}

TEST_F(PreferencesTest, AFailedWriteKeepsThePreviousFile) {
  OVCTest::TempFolder root;
  Store::GetInstance().UseFolder(root.Path());
  FixPathSession session("");
  ASSERT_TRUE(session.SetLongValue("Kept", 1));
  std::filesystem::create_directory(root.Path() / "domain-1.prefs.tmp");  // the temporary file cannot be made
  EXPECT_FALSE(session.SetLongValue("Kept", 2));
  EXPECT_EQ(session.GetLongValue("Kept", 0), 1);
}

}  // namespace
}  // namespace QNPref
