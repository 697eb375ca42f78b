/*
 * Checks that client project connection managers on one cache folder pick up each other's
 * descriptor writes, that a new manager has its attributes from the cache, and that a changed
 * password spreads in a fixed order. The tests build managers with the fixture's Manager() against
 * a simulated server and look at their cached state through Descriptor(). Two helpers hook into
 * state the whole process shares: NoNewFolders replaces the system calls while it lives, and
 * PasswordWitness listens to the singleton server connection manager. Both must be unhooked before
 * the test ends, or later code would call into dead objects.
 */
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <IO/SystemCalls.hpp>
#include <OVCB/FDSignalClient.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <OVCB/UserAttributes.hpp>
#include <VX/Testing/Driver.hpp>

#include "ConnectionTestSupport.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "ProjectAccess/ReadProjectConnection.hpp"
#include "ServerAccess/OrvaneInfo.hpp"

namespace {

namespace Core = Orvane::Server::ManagementTool::Core;
namespace GUI = Orvane::Server::ManagementTool::GUI;

class ClientProjectConnectionManagerTest : public ConnectionTest::ConnectionFixture {};

TEST_F(ClientProjectConnectionManagerTest, ManagersOfOneCacheFolderFollowEachOthersWrites) {
  auto first = Manager("Tower");
  auto second = Manager("Tower");
  auto other = Manager("Annex");
  // The two descriptors are distinct objects on one folder, so a value seen through the other
  // manager below has really travelled and was not read from a shared object.
  ASSERT_NE(first->GetCachedProjectInfo(), second->GetCachedProjectInfo());
  ASSERT_EQ(Descriptor(*first).GetCacheFolderLocation(), Descriptor(*second).GetCacheFolderLocation());

  Descriptor(*first).SetUserName("Anna Berg");
  EXPECT_EQ(Descriptor(*second).GetUserName(), QN::UniString("Anna Berg"));
  Descriptor(*second).SetRoleName("Architect");
  EXPECT_EQ(Descriptor(*first).GetRoleName(), QN::UniString("Architect"));
  EXPECT_TRUE(Descriptor(*other).GetUserName().IsEmpty()) << "another folder's write changes nothing";
  EXPECT_TRUE(Descriptor(*other).GetRoleName().IsEmpty());

  // A destroyed manager follows nothing any more; the others still do.
  second.reset();
  CacheTest::WriteCounter writes;
  first->RewriteCacheInfo(IO::Location());
  // The vectors must match in length and order: one write, by first's own descriptor. A follower
  // that answered the write by writing again would add an entry and fail here.
  EXPECT_EQ(writes.written, std::vector<const OVC::CachedProjectInfo*>{&Descriptor(*first)});
}

// Refuses to make any folder, as a cache parent the user may not write in does.
class NoNewFolders : public IO::SystemCalls {
 public:
  // Install hands back the system calls in force before, and the destructor puts them back. Nested
  // replacements therefore have to end in reverse order of their creation.
  NoNewFolders() : previous_(IO::SystemCalls::Install(this)) {}
  ~NoNewFolders() override { IO::SystemCalls::Install(previous_); }
  // A copy would restore previous_ a second time when destroyed, while the installed pointer still
  // named the original object.
  NoNewFolders(const NoNewFolders&) = delete;
  NoNewFolders& operator=(const NoNewFolders&) = delete;

  // Fails the way POSIX mkdir does, with -1 and the reason in errno, so callers take their
  // ordinary error path.
  int Mkdir(const char*, mode_t) override {
    errno = EACCES;
    return -1;
  }

 private:
  IO::SystemCalls* previous_;
};

TEST_F(ClientProjectConnectionManagerTest, ManagersWithoutACacheFolderFollowNoOtherDescriptor) {
  // Stands before the managers because making one is what tries to create its cache folder. As the
  // first local it is also destroyed last, after both managers.
  NoNewFolders noFolders;
  // Each descriptor's file cannot be opened: the two made, then the one written.
  for (int alert = 0; alert < 3; ++alert) VX::Testing::ExpectAlert(31036, 1);
  auto tower = Manager("Tower");
  auto annex = Manager("Annex");
  // Both locations are empty and so compare equal. Matching descriptors by location alone would
  // treat Tower and Annex as one folder, and the write to annex below would overwrite tower's
  // project name and role.
  ASSERT_TRUE(Descriptor(*tower).GetCacheFolderLocation().IsEmpty());
  ASSERT_TRUE(Descriptor(*annex).GetCacheFolderLocation().IsEmpty());
  Descriptor(*annex).SetRoleName("Architect");
  EXPECT_EQ(Descriptor(*tower).GetProjectName().ToUtf8(), "Tower") << "took over another project's descriptor";
  EXPECT_TRUE(Descriptor(*tower).GetRoleName().IsEmpty());
}

TEST_F(ClientProjectConnectionManagerTest, NewManagerTakesItsAttributesFromTheCache) {
  {
    // The inner scope ends this manager once its connection has been read, so the attributes
    // checked below come from a second manager for which the test opens no connection.
    auto opened = Manager("Tower");
    ASSERT_EQ(OVC::ReadProjectConnection(opened.get(), true).GetCheckResult(), OVC::ProjectConnectionBase::Usable);
  }
  auto manager = Manager("Tower");
  const ServerSim::User anna = *World().GetServer("srv")->users.FindUserByLogin("anna");
  const OVCB::UserAttributes* attributes = manager->GetUserAttributes();
  ASSERT_NE(attributes, nullptr);
  EXPECT_EQ(attributes->GetUserId(), anna.number);
  EXPECT_EQ(attributes->GetRoleName(), QN::UniString("Architect"));
  EXPECT_TRUE(attributes->HasPermission("Write"));
  EXPECT_EQ(manager->GetProjectId(), QN::UniString("P-TOWER"));
  EXPECT_FALSE(manager->GetSessionId().IsEmpty());
}

TEST_F(ClientProjectConnectionManagerTest, TransactionCounterCountsCommitsAndWraps) {
  auto manager = Manager("Tower");
  EXPECT_EQ(manager->GetTransactionCounter(), 0u);
  manager->SetTransactionCounter(0xFFFFFFFFu);
  // The commits go through the interface type, as a caller that knows nothing of the concrete
  // manager would make them. From 0xFFFFFFFF the first wraps the 32-bit counter to 0 and the
  // second brings it to 1.
  OVCB::ProjectConnectionManagerInterface* asInterface = manager.get();
  asInterface->TransactionComitted();
  asInterface->TransactionComitted();
  EXPECT_EQ(manager->GetTransactionCounter(), 1u);
}

// Looks, when the server connection manager reconnects, at where the new password has arrived already.
class PasswordWitness : public Core::ServerConnectionObserver {
 public:
  explicit PasswordWitness(OVC::ClientProjectConnectionManager& manager) : manager_(manager) {}
  // Takes its samples during the notification. Once ChangePassword has returned, all four places
  // hold the new password whatever the order was, so reading them then would prove nothing about
  // it. The signal client's location keeps the password encoded, hence the decoding.
  void ServerChanged() override {
    ++reconnects;
    settingsPassword = GUI::OrvaneInfo().GetUserPassword("anna", "srv");
    managerPassword = manager_.GetPassword();
    signalClientPassword = OVCB::DecodePassword(manager_.GetSignalClient()->GetOrvaneLocation().GetPassword());
    serverPassword = Core::ServerConnectionManager::GetInstance().GetPassword();
  }
  int reconnects = 0;
  QN::UniString settingsPassword, managerPassword, signalClientPassword, serverPassword;

 private:
  // Not owned: the manager has to outlive the witness, which the tests ensure by declaring it
  // first.
  OVC::ClientProjectConnectionManager& manager_;
};

TEST_F(ClientProjectConnectionManagerTest, ChangePasswordReachesSettingsLocationAndServerConnectionInThatOrder) {
  Core::ServerConnectionManager& server = Core::ServerConnectionManager::GetInstance();
  server.SetUserName("anna");
  server.SetPassword("pw");
  server.SetConnection("srv", 5678, Core::ServerConnectionManager::BothConnections);
  auto manager = Manager("Tower");
  PasswordWitness witness(*manager);
  // Attached after SetConnection, so that the connection made as setup is not counted and the one
  // reconnect expected below belongs to ChangePassword.
  server.Attach(witness);

  manager->ChangePassword("new-pw");
  // The server connection manager outlives this test, so the local witness is detached before it
  // goes out of scope.
  server.Detach(witness);

  EXPECT_EQ(witness.reconnects, 1);
  EXPECT_EQ(witness.settingsPassword, QN::UniString("new-pw"));
  EXPECT_EQ(witness.managerPassword, QN::UniString("new-pw"));
  EXPECT_EQ(witness.signalClientPassword, QN::UniString("new-pw"));
  EXPECT_EQ(witness.serverPassword, QN::UniString("new-pw"));
  EXPECT_EQ(manager->GetProjectName(), QN::UniString("Tower")) << "the rest of the location stays";
  EXPECT_EQ(manager->GetLoginName(), QN::UniString("anna"));
}

struct SharedConnectionCase {
  const char* name;
  const char* host;  // where the server connection manager points, as whom
  uint16_t port;
  const char* user;
  const char* password;
  // The server connection manager's password after the change, not the project manager's, which
  // becomes "new-pw" in all the rows.
  const char* passwordAfterwards;
  int reconnects;
};

// Projects are open on srv and srv2, and the server connection manager works with one of them (say the project
// settings of the other project). A password changed for Tower on srv reaches the manager only when it works
// with srv as anna; otherwise the manager keeps its own password and connection.
TEST_F(ClientProjectConnectionManagerTest, ChangePasswordReachesTheServerConnectionOnlyOnTheProjectsServerAndUser) {
  // Replaces the world from SetUp, which has no srv2.
  InstallWorld(WithSecondServer());
  // The last row differs from the first in the user alone: ben has the same password "pw" on the
  // same host and port, so a comparison that left out the user name would wrongly hand him
  // "new-pw".
  const std::vector<SharedConnectionCase> cases = {
      {"the project's server and user", "srv", 5678, "anna", "pw", "new-pw", 1},
      {"another server", "srv2", 5679, "anna", "pw2", "pw2", 0},
      {"another user on the project's server", "srv", 5678, "ben", "pw", "pw", 0},
  };
  Core::ServerConnectionManager& server = Core::ServerConnectionManager::GetInstance();
  for (const SharedConnectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    server.SetUserName(c.user);
    server.SetPassword(c.password);
    server.SetConnection(c.host, static_cast<short>(c.port), Core::ServerConnectionManager::BothConnections);
    // A new manager for each row starts again with "pw" from the fixture's location, although the
    // row before changed its own manager's password.
    auto manager = Manager("Tower");
    PasswordWitness witness(*manager);
    server.Attach(witness);

    manager->ChangePassword("new-pw");
    server.Detach(witness);

    EXPECT_EQ(witness.reconnects, c.reconnects);
    EXPECT_EQ(server.GetPassword().ToUtf8(), c.passwordAfterwards);
    EXPECT_EQ(server.GetServerName().ToUtf8(), c.host);
    EXPECT_EQ(server.GetUserName().ToUtf8(), c.user);
    EXPECT_EQ(manager->GetPassword().ToUtf8(), "new-pw") << "the project's own connections take it all the same";
  }
}

}  // namespace
