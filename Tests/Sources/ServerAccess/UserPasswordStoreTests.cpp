/*
 * Checks how server names are matched and how a password store remembers users. The store keeps
 * two things for a user: passwords for particular servers and one default password that answers
 * for servers without an entry of their own. Server lookups go through the name matching tested
 * first, so a stored "srv.lan" also serves "SRV". The later tests cover what is ignored, what
 * throws, the order of users after a removal, and the merge of one object's changes into a store
 * that has changed in the meantime.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ServerAccess/ShortServerName.hpp"
#include "ServerAccess/UserPasswordStore.hpp"
#include "SettingsTestSupport.hpp"

namespace {

using Orvane::Server::ManagementTool::Core::GetShortServerName;
using Orvane::Server::ManagementTool::Core::ServerNamesMatch;
using Orvane::Server::ManagementTool::Core::UserPasswordStore;

// One pair of names with the expected answer. The stored name is passed to ServerNamesMatch first
// and the asked one second, the order in which each row is read.
struct MatchCase {
  const char* stored;
  const char* asked;
  bool match;
};

// An address is kept whole, also in its absolute form with a trailing dot ("10.0.0.1.").
TEST(ShortServerNameTest, MatchesHostNamesByFirstLabelAndAddressesWhole) {
  const MatchCase cases[] = {
      {"srv.lan", "SRV", true},        {"srv", "srv.example.com", true},
      {"Srv.Lan", "sRv.other", true},  {"a.b.c.d.e", "A", true},
      {"10.0.0.1", "10.0.0.1", true},  {"10.0.0.1", "10.0.0.12", false},
      {"10.0.0.1", "10.0.0.2", false}, {"10.0.0.1", "10", false},
      {"srv1", "srv2", false},         {"srv", "", false},
      {"10.0.0.1.", "10.0.0.1", true}, {"10.0.0.1.", "10.0.0.2.", false},
      {"10.0.0.1.", "10", false},      {"srv.", "srv.lan", true},
  };
  for (const MatchCase& c : cases) {
    // Names the failing pair, since the expectation below would otherwise show only two booleans.
    SCOPED_TRACE(::testing::Message() << c.stored << " / " << c.asked);
    EXPECT_EQ(ServerNamesMatch(c.stored, c.asked), c.match);
  }
  EXPECT_EQ(GetShortServerName("192.168.1.20"), QN::UniString("192.168.1.20"));
  EXPECT_EQ(GetShortServerName("build.corp.lan"), QN::UniString("build"));
  EXPECT_EQ(GetShortServerName("plain"), QN::UniString("plain"));
}

TEST(UserPasswordStoreTest, NewUserPasswordServesMatchingServersAndBecomesTheDefault) {
  UserPasswordStore store;
  store.AddUser("anna", "p1", "srv.lan");
  // The first AddUser for a name fills both places: an entry for srv.lan and the default password.
  // "SRV" finds the entry, because both names shorten to the same label and case is ignored.
  EXPECT_EQ(store.GetUserPassword("anna", "SRV"), QN::UniString("p1"));
  EXPECT_EQ(store.GetUserPassword("anna", "other"), QN::UniString("p1"));  // the default password
  EXPECT_EQ(store.GetUserDefaultPassword("anna"), QN::UniString("p1"));
  EXPECT_TRUE(store.IsUserInList("anna"));
  EXPECT_TRUE(store.IsUserInServerList("anna", "srv"));
  // GetUserPassword answers for "other" from the default, but that does not count as a server
  // entry.
  EXPECT_FALSE(store.IsUserInServerList("anna", "other"));
  EXPECT_TRUE(store.IsUserInDefaultList("anna"));
  EXPECT_EQ(store.GetUserNumber(), 1u);
}

TEST(UserPasswordStoreTest, UserNamesAreCaseSensitive) {
  UserPasswordStore store;
  store.AddUser("anna", "p1", "srv");
  // An unknown user gives an empty string, not an exception.
  EXPECT_EQ(store.GetUserPassword("Anna", "srv"), QN::UniString());
  EXPECT_EQ(store.GetUserDefaultPassword("ANNA"), QN::UniString());
  EXPECT_FALSE(store.IsUserInList("Anna"));
  EXPECT_FALSE(store.IsUserInDefaultList("Anna"));
}

TEST(UserPasswordStoreTest, KnownUserReplacesMatchingServerPasswordOrAppendsOneAndKeepsTheDefault) {
  SettingsTest::SpecialFolders folders;  // the key that codes the written block
  UserPasswordStore store;
  store.AddUser("anna", "p1", "srv.lan");
  store.AddUser("anna", "p2", "SRV");       // matches srv.lan: replaced, first stored name kept
  store.AddUser("anna", "p3", "10.0.0.1");  // new server: appended
  store.AddUser("anna", "p4", "10.0.0.12");
  EXPECT_EQ(store.GetUserPassword("anna", "srv.other"), QN::UniString("p2"));
  EXPECT_EQ(store.GetUserPassword("anna", "10.0.0.1"), QN::UniString("p3"));
  EXPECT_EQ(store.GetUserPassword("anna", "10.0.0.12"), QN::UniString("p4"));
  EXPECT_EQ(store.GetUserPassword("anna", "10.0.0.2"), QN::UniString("p1"));
  EXPECT_EQ(store.GetUserDefaultPassword("anna"), QN::UniString("p1"));
  // Lookups ignore the domain and the case, so they cannot tell which spelling was stored. Only
  // the written block shows that replacing the password kept "srv.lan" and did not take over
  // "SRV".
  const std::string block = SettingsTest::WrittenBlock(store);
  EXPECT_NE(block.find("<ServerName>srv.lan</ServerName>"), std::string::npos) << block;
  EXPECT_EQ(block.find("<ServerName>SRV</ServerName>"), std::string::npos) << block;
}

TEST(UserPasswordStoreTest, EmptyArgumentsChangeNothing) {
  UserPasswordStore store;
  store.AddUser("anna", "p1", "srv");
  // Each call from here to the last setter has exactly one empty argument and must be ignored as a
  // whole. Both AddUser calls for bert fail this way, so the user count stays at 1, and anna keeps
  // p1 both for srv and as her default.
  store.AddUser("", "p", "srv");
  store.AddUser("bert", "", "srv");
  store.AddUser("bert", "p", "");
  store.SetUserPassword("anna", "", "srv");
  store.SetUserPassword("anna", "p", "");
  store.SetUserDefaultPassword("anna", "");
  store.SetUserDefaultPassword("", "p");
  EXPECT_EQ(store.GetUserNumber(), 1u);
  EXPECT_EQ(store.GetUserPassword("anna", "srv"), QN::UniString("p1"));
  EXPECT_EQ(store.GetUserDefaultPassword("anna"), QN::UniString("p1"));
}

TEST(UserPasswordStoreTest, SetUserPasswordNeedsServerEntriesAndSetDefaultAloneRemembersTheUser) {
  UserPasswordStore store;
  // Setting a server password needs a user who already has server entries. An unknown user throws,
  // and so does one with only a default password, as the second expectation below shows.
  EXPECT_THROW(store.SetUserPassword("anna", "p", "srv"), QN::IllegalReferenceException);
  store.SetUserDefaultPassword("anna", "d");
  EXPECT_TRUE(store.IsUserInDefaultList("anna"));
  EXPECT_FALSE(store.IsUserInList("anna"));
  // With no server entries at all, the lookup goes straight to the default "d".
  EXPECT_EQ(store.GetUserPassword("anna", "srv"), QN::UniString("d"));
  EXPECT_THROW(store.SetUserPassword("anna", "p", "srv"), QN::IllegalReferenceException);

  // A remembered user without server entries: AddUser gives the entry and replaces the default password.
  store.AddUser("anna", "p", "srv");
  EXPECT_EQ(store.GetUserDefaultPassword("anna"), QN::UniString("p"));
  // Works now, because AddUser gave anna a server entry. "other" matches none of her servers, so a
  // new entry is made for it.
  store.SetUserPassword("anna", "q", "other");
  EXPECT_EQ(store.GetUserPassword("anna", "other"), QN::UniString("q"));
}

TEST(UserPasswordStoreTest, RemovingAUserMovesTheLastIntoItsPlace) {
  UserPasswordStore store;
  store.AddUser("anna", "a", "srv");
  store.AddUser("bert", "b", "srv");
  store.SetUserDefaultPassword("carl", "c");  // default entry only
  // The order before is anna, bert, carl. Carl, the last one, fills the gap at the front, which
  // gives carl, bert. Callers must not rely on the order of insertion after a removal.
  store.RemoveUser("anna");
  // Removing an unknown name does nothing and does not throw.
  store.RemoveUser("nobody");
  std::vector<std::string> order;
  // The list also holds carl, who has no server entry: it walks the users with a default password.
  for (const auto& [user, password] : *store.GetUserList()) order.push_back(user.ToUtf8());
  EXPECT_EQ(order, (std::vector<std::string>{"carl", "bert"}));
  EXPECT_FALSE(store.IsUserInList("anna"));
  EXPECT_EQ(store.GetUserPassword("anna", "srv"), QN::UniString());

  store.RemoveUser("carl");
  EXPECT_FALSE(store.IsUserInDefaultList("carl"));
  EXPECT_EQ(store.GetUserNumber(), 1u);
}

// A three-way merge: `read` is the common starting point, `changed` holds one object's edits and
// `file` holds what was saved by others. Only the differences between `read` and `changed` are
// carried over, so edits in `file` survive wherever the object changed nothing.
TEST(UserPasswordStoreTest, ApplyingChangesMakesOnlyThoseMadeSinceTheStoreWasRead) {
  UserPasswordStore read;  // as an object read the file
  read.AddUser("anna", "a", "srv");
  read.AddUser("anna", "a-x", "x.lan");
  read.AddUser("bert", "b", "srv");
  UserPasswordStore changed = read;  // what the object made of it
  changed.RemoveUser("anna");
  // Compared with `read`, the only difference left for anna is the missing x.lan entry. Her
  // password for srv is "a" in both, so removing and adding her again must not count as a change
  // to it.
  changed.AddUser("anna", "a", "srv");  // anna again, without her password for x.lan
  changed.SetUserPassword("bert", "b-new", "srv");
  changed.AddUser("dora", "d", "srv");
  UserPasswordStore file = read;  // meanwhile another process saved
  file.SetUserPassword("anna", "a-other", "SRV");
  // Bert is gone from the file, yet the object has changed his password, so the merge has to add
  // him again.
  file.RemoveUser("bert");
  file.AddUser("carl", "c", "srv");

  file.ApplyChanges(read, changed);
  std::vector<std::string> users;
  for (const auto& [user, password] : *file.GetUserList()) users.push_back(user.ToUtf8());
  // Anna and carl keep their places in the file. Bert, who had been removed there, and dora, who
  // is new, are appended in that order.
  EXPECT_EQ(users, (std::vector<std::string>{"anna", "carl", "bert", "dora"}));
  EXPECT_EQ(file.GetUserPassword("anna", "srv"), QN::UniString("a-other"));  // not changed by the object
  EXPECT_EQ(file.GetUserPassword("anna", "x"), QN::UniString("a"));          // the default: x.lan is gone
  EXPECT_FALSE(file.IsUserInServerList("anna", "x"));
  EXPECT_EQ(file.GetUserPassword("bert", "srv"), QN::UniString("b-new"));  // its change brings bert back
  // SetUserPassword changed only the entry for srv, so bert comes back with his old default "b"
  // beside the new "b-new".
  EXPECT_EQ(file.GetUserDefaultPassword("bert"), QN::UniString("b"));
  EXPECT_EQ(file.GetUserPassword("carl", "srv"), QN::UniString("c"));
  EXPECT_EQ(file.GetUserPassword("dora", "srv"), QN::UniString("d"));

  // The plain removal: the file still equals `read`, and anna must lose her default password as
  // well as her server entries, leaving only bert.
  UserPasswordStore removed = read;
  removed.RemoveUser("anna");
  UserPasswordStore unchanged = read;
  unchanged.ApplyChanges(read, removed);
  EXPECT_FALSE(unchanged.IsUserInDefaultList("anna"));
  EXPECT_FALSE(unchanged.IsUserInList("anna"));
  EXPECT_EQ(unchanged.GetUserNumber(), 1u);
}

// Checks both directions: edits to the copy do not reach the original, and clearing the original
// leaves the copy's two users in place.
TEST(UserPasswordStoreTest, CopiesAreIndependent) {
  UserPasswordStore store;
  store.AddUser("anna", "a", "srv");
  UserPasswordStore copy = store;
  copy.AddUser("anna", "changed", "srv");
  copy.AddUser("bert", "b", "srv");
  EXPECT_EQ(store.GetUserPassword("anna", "srv"), QN::UniString("a"));
  EXPECT_EQ(store.GetUserNumber(), 1u);
  store.Clear();
  EXPECT_EQ(store.GetUserNumber(), 0u);
  EXPECT_EQ(copy.GetUserNumber(), 2u);
}

}  // namespace
