#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <OVCB/PasswordCoding.hpp>
#include <QN/XMLIChannel.hpp>

#include "Base/FileException.hpp"
#include "ServerAccess/UserPasswordStore.hpp"
#include "SettingsTestSupport.hpp"

namespace {

using Orvane::Server::ManagementTool::Core::ErrorReadingFile;
using Orvane::Server::ManagementTool::Core::UserPasswordStore;

class PasswordBlockTest : public ::testing::Test {
 protected:
  static void Read(UserPasswordStore& store, const std::string& document) {
    QN::XMLIChannel channel(document);
    store.ReadFromChannel_(&channel);
  }

  static std::vector<std::string> Users(const UserPasswordStore& store) {
    std::vector<std::string> users;
    for (const auto& [user, password] : *store.GetUserList()) users.push_back(user.ToUtf8());
    return users;
  }

  static std::string Coded(const char* password) { return OVCB::CodePassword(password).ToUtf8(); }

  SettingsTest::SpecialFolders folders_;
};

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
  EXPECT_NE(document.find("srv.lan"), std::string::npos);
  EXPECT_NE(document.find(Coded("default-only")), std::string::npos);

  UserPasswordStore read;
  read.AddUser("zoe", "z", "srv");  // replaced by what is read
  Read(read, document);
  EXPECT_EQ(Users(read), (std::vector<std::string>{"carl", "bert", "anna"}));
  EXPECT_EQ(read.GetUserPassword("anna", "SRV"), QN::UniString("s3cret-Ä"));
  EXPECT_EQ(read.GetUserPassword("anna", "10.0.0.1"), QN::UniString("other<&>"));
  EXPECT_EQ(read.GetUserPassword("bert", "srv"), QN::UniString("default-only"));
  EXPECT_FALSE(read.IsUserInList("bert"));
  EXPECT_EQ(read.GetUserPassword("carl", "srv.x"), QN::UniString("c-pass"));
  EXPECT_EQ(SettingsTest::WrittenBlock(read), document);
}

std::string Block(const std::string& version, const std::string& users, const std::string& tail = "") {
  return "<UserPasswordArray><DataVersion>" + version + "</DataVersion>" + users + tail + "</UserPasswordArray>";
}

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
  EXPECT_FALSE(store.IsUserInList("anna"));
  EXPECT_EQ(store.GetUserPassword("bert", "srv"), QN::UniString("p"));

  // A user named twice keeps its first entries.
  Read(store, Block("1", "<Size>2</Size>" + User("anna", Coded("a1"), entry) + User("anna", Coded("a2"))));
  EXPECT_EQ(store.GetUserNumber(), 1u);
  EXPECT_EQ(store.GetUserDefaultPassword("anna"), QN::UniString("a1"));

  // A newer block is read up to its last user; what follows is not ours.
  Read(store, Block("2", "<Size>1</Size>" + User("carl", Coded("c")), "<Future><Item/></Future>"));
  EXPECT_EQ(Users(store), (std::vector<std::string>{"carl"}));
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
    store.AddUser("zoe", "z", "srv");
    EXPECT_THROW(Read(store, document), ErrorReadingFile);
    EXPECT_EQ(store.GetUserNumber(), 0u);
    EXPECT_FALSE(store.IsUserInList("zoe"));
  }
}

}  // namespace
