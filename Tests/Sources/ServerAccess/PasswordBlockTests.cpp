/*
 * Exercises how a password store is written to XML and read back. Tests take either text the store
 * wrote itself or blocks built by hand from strings, feed it through an input channel, and query
 * users, server entries and default passwords. A block from a newer release is also changed and
 * written back into its own element tree, then compared as text with the expected document.
 * Damaged blocks must throw and leave the store empty.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <OVCB/PasswordCoding.hpp>
#include <OVCTest/WrittenDocument.hpp>
#include <QN/XMLIChannel.hpp>
#include <QN/XMLOChannel.hpp>

#include "Base/FileException.hpp"
#include "Base/XMLElementTree.hpp"
#include "ServerAccess/UserPasswordStore.hpp"
#include "SettingsTestSupport.hpp"

namespace {

using Orvane::Server::ManagementTool::Core::ErrorReadingFile;
using Orvane::Server::ManagementTool::Core::UserPasswordStore;

class PasswordBlockTest : public ::testing::Test {
 protected:
  // Drops the return value, so callers notice a failed read by the exception it throws.
  static void Read(UserPasswordStore& store, const std::string& document) {
    QN::XMLIChannel channel(document);
    store.ReadFromChannel_(&channel);
  }

  // Keeps the list's own order, so comparisons with the result also check the position of users.
  static std::vector<std::string> Users(const UserPasswordStore& store) {
    std::vector<std::string> users;
    for (const auto& [user, password] : *store.GetUserList()) users.push_back(user.ToUtf8());
    return users;
  }

  // Searching written text for this result works because coding the same password again gives the
  // same text.
  static std::string Coded(const char* password) { return OVCB::CodePassword(password).ToUtf8(); }

  SettingsTest::SpecialFolders folders_;
};

// Removal fills the gap with the last user: anna, bert, carl becomes carl, bert, and the anna
// added afterwards comes third.
TEST_F(PasswordBlockTest, RoundTripsEveryUserInOrderWithPasswordsOnlyCoded) {
  UserPasswordStore store;
  store.AddUser("anna", "s3cret-Ä", "srv.lan");
  store.AddUser("anna", "other<&>", "10.0.0.1");
  store.SetUserDefaultPassword("bert", "default-only");
  store.AddUser("carl", "c-pass", "srv");
  store.RemoveUser("anna");  // carl moves into anna's place
  store.AddUser("anna", "s3cret-Ä", "srv.lan");
  store.AddUser("anna", "other<&>", "10.0.0.1");

  std::string document = SettingsTest::WrittenBlock(store);
  for (const char* plain : {"s3cret", "other", "default-only", "c-pass"}) {
    SCOPED_TRACE(plain);
    EXPECT_EQ(document.find(plain), std::string::npos);
  }
  // Server names stay readable. Finding one also shows that the searches above ran on a document
  // with real content.
  EXPECT_NE(document.find("srv.lan"), std::string::npos);
  EXPECT_NE(document.find(Coded("default-only")), std::string::npos);

  UserPasswordStore read;
  read.AddUser("zoe", "z", "srv");  // replaced by what is read
  Read(read, document);
  EXPECT_EQ(Users(read), (std::vector<std::string>{"carl", "bert", "anna"}));
  EXPECT_EQ(read.GetUserPassword("anna", "SRV"), QN::UniString("s3cret-Ä"));
  EXPECT_EQ(read.GetUserPassword("anna", "10.0.0.1"), QN::UniString("other<&>"));
  // bert has no server entry, so the lookup falls back to the default password; such a user does
  // not count as being in the list.
  EXPECT_EQ(read.GetUserPassword("bert", "srv"), QN::UniString("default-only"));
  EXPECT_FALSE(read.IsUserInList("bert"));
  EXPECT_EQ(read.GetUserPassword("carl", "srv.x"), QN::UniString("c-pass"));
  // Identical text after a second write means that neither order nor coding shifts in a round
  // trip.
  EXPECT_EQ(SettingsTest::WrittenBlock(read), document);
}

// Joins the text without escaping, so arguments must already be valid XML, and users must begin
// with its own Size element.
std::string Block(const std::string& version, const std::string& users, const std::string& tail = "") {
  return "<UserPasswordArray><DataVersion>" + version + "</DataVersion>" + users + tail + "</UserPasswordArray>";
}

// The default for entries describes a user with no server passwords; other values need a Size
// matching their items.
std::string User(const std::string& name, const std::string& codedDefault,
                 const std::string& entries = "<Size>0</Size>") {
  return "<Item><UserName>" + name + "</UserName><DefaultPassword>" + codedDefault + "</DefaultPassword>" + entries +
         "</Item>";
}

TEST_F(PasswordBlockTest, ReadsUsersWithoutServerEntriesDuplicatesAndNewerBlocks) {
  const std::string entry =
      "<Size>1</Size><Item><Password>" + Coded("p") + "</Password><ServerName>srv</ServerName></Item>";
  UserPasswordStore store;
  Read(store, Block("1", "<Size>2</Size>" + User("anna", Coded("a")) + User("bert", Coded("b"), entry)));
  EXPECT_EQ(Users(store), (std::vector<std::string>{"anna", "bert"}));
  // A default password alone does not put anna in the list; bert's server entry is what makes the
  // difference.
  EXPECT_FALSE(store.IsUserInList("anna"));
  EXPECT_EQ(store.GetUserPassword("bert", "srv"), QN::UniString("p"));

  // A user named twice keeps its first entries.
  Read(store, Block("1", "<Size>2</Size>" + User("anna", Coded("a1"), entry) + User("anna", Coded("a2"))));
  // Size says 2, yet one user remains, and the second anna's default a2 does not overwrite a1.
  EXPECT_EQ(store.GetUserNumber(), 1u);
  EXPECT_EQ(store.GetUserDefaultPassword("anna"), QN::UniString("a1"));

  // A newer block is read up to its last user; what follows is not ours.
  Read(store, Block("2", "<Size>1</Size>" + User("carl", Coded("c")), "<Future><Item/></Future>"));
  EXPECT_EQ(Users(store), (std::vector<std::string>{"carl"}));
}

// A newer release's block written back by this release stays that release's: what it holds besides this
// release's users and passwords stays where it was, with the user or server password it belongs to, and goes
// only with it; users and passwords this release added come without it.
TEST_F(PasswordBlockTest, ANewerBlockKeepsWhatItHoldsBesidesThisReleasesUsers) {
  // The third text of each user and of each server entry, such as admin or monday, is the extra
  // data that must survive.
  SettingsTest::NewerBlock newer{{
      {"anna", "a-pw", "admin", {{"anna-srv", "srv.lan", "monday"}, {"anna-old", "old.lan", "may"}}},
      {"bert", "b-pw", "viewer", {{"b-pw", "srv.lan", "tuesday"}}},
      {"carl", "c-pw", "editor", {{"c-pw", "srv.lan", "june"}}},
  }};
  const std::string document = OVCTest::WrittenDocument([&newer](QN::XMLOChannel& channel) { newer.Write(channel); });
  UserPasswordStore store;
  QN::XMLIChannel input(document);
  EXPECT_EQ(store.ReadFromChannel_(&input), 2);
  // The first channel has been read by the store, so the element tree gets a channel of its own
  // over the same text.
  QN::XMLIChannel again(document);
  OVC::Inner::XMLElementTree read;
  ASSERT_EQ(read.Read(&again), 0);
  ASSERT_EQ(read.GetElements().size(), 1u);

  // SRV matches the entry srv.lan, ignoring case and domain: that entry gets the new password
  // while its name, monday and the default a-pw stay.
  store.SetUserPassword("anna", "anna-new", "SRV");
  store.SetUserDefaultPassword("bert", "b-new");
  // bert already exists, so this adds a second server entry and leaves the default at b-new.
  store.AddUser("bert", "b-other", "other.lan");
  store.RemoveUser("carl");
  store.AddUser("dora", "d-pw", "srv");
  const std::string written = OVCTest::WrittenDocument(
      [&](QN::XMLOChannel& channel) { store.WriteIntoNewerBlock_(&channel, read.GetElements()[0]); });

  newer.users[0].servers[0].password = "anna-new";
  newer.users[1].defaultPassword = "b-new";
  newer.users[1].servers.push_back({"b-other", "other.lan", ""});
  // dora takes the third place after carl's removal, with neither editor nor june. Adding a new
  // user also makes d-pw the default password.
  newer.users[2] = {"dora", "d-pw", "", {{"d-pw", "srv", ""}}};
  EXPECT_EQ(written, OVCTest::WrittenDocument([&newer](QN::XMLOChannel& channel) { newer.Write(channel); }));
  for (const char* plain : {"a-pw", "anna-new", "b-new", "b-other", "d-pw"}) {
    SCOPED_TRACE(plain);
    EXPECT_EQ(written.find(plain), std::string::npos);
  }
  UserPasswordStore thisRelease;
  Read(thisRelease, written);
  EXPECT_EQ(Users(thisRelease), (std::vector<std::string>{"anna", "bert", "dora"}));
  // The default is still a-pw, so this result can come only from the srv.lan entry, found by its
  // short name.
  EXPECT_EQ(thisRelease.GetUserPassword("anna", "srv"), QN::UniString("anna-new"));
  EXPECT_EQ(thisRelease.GetUserPassword("bert", "other"), QN::UniString("b-other"));
}

TEST_F(PasswordBlockTest, ADamagedBlockEmptiesTheStore) {
  const std::string damaged[] = {
      Block("1", "<Size>2</Size>" + User("anna", Coded("a"))),                    // a user missing
      Block("1", "<Size>x</Size>"),                                               // not a number
      Block("1", "<Size>1</Size><Item><UserName>anna</UserName></Item>"),         // no default password
      Block("1", "<Size>1</Size>" + User("anna", Coded("a"), "<Size>1</Size>")),  // an entry missing
      "<UserPasswordArray><DataVersion>1</DataVersion><Size>1</Size><Item>",      // not well-formed
      "<Other/>",
  };
  for (const std::string& document : damaged) {
    SCOPED_TRACE(document);
    UserPasswordStore store;
    // A user present beforehand shows that a failed read clears old content instead of merely
    // adding nothing.
    store.AddUser("zoe", "z", "srv");
    EXPECT_THROW(Read(store, document), ErrorReadingFile);
    EXPECT_EQ(store.GetUserNumber(), 0u);
    EXPECT_FALSE(store.IsUserInList("zoe"));
  }
}

}  // namespace
