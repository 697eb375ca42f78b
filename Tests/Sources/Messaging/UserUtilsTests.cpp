/*
 * Checks the user helpers of the management tool against a simulated server: forced logout,
 * notices, online checks, member and project lookups, and the texts shown for paths and last
 * activity. Most tests share a fixture that builds the server and points the process-wide
 * connection manager at it, since the helpers take their server and credentials from there. A test
 * then calls a helper and looks at its result, at the sessions left on the server, or at the calls
 * the server recorded. Call counts add up over a test, so tests compare with an earlier count or
 * clear the record first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <OVCB/OrvaneClient.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <OVCTest/LibraryResourcesTest.hpp>
#include <Orvane/Server/Management/V2/UserRepository.hpp>
#include <QN/Clock.hpp>
#include <ServerSim/Builder.hpp>
#include <VX/Testing/Driver.hpp>

#include "ManagementCore/ServerConnectionManager.hpp"
#include "Messaging/ClientMail.hpp"
#include "Messaging/UserUtils.hpp"

namespace {

using Orvane::Server::ManagementTool::Core::ServerConnectionManager;
using ServerSim::Fault;

// One server with a first-generation module (project "Old") and a second-generation one ("New"); anna is
// the administrator the management tool runs as.
class UserUtilsTest : public OVCTest::LibraryResourcesTest {
 protected:
  // The sessions are spread so that one login can tell the cases apart: ben is online at both
  // projects, carl at P-OLD only, and anna at P-NEW only although she is a member of both. Module
  // 13 is at port 5678 and module 14 at 5688.
  UserUtilsTest()
      : world_(ServerSim::World::Builder()
                   .Server("srv1", 5678)
                   .Name("Main Office")
                   .Module(13, 5678)
                   .Module(14, 5688)
                   .User("anna", "pw")
                   .FullName("Anna", "Berg")
                   .Administrator()
                   .User("ben", "b")
                   .User("carl", "c")
                   .InModule(13)
                   .Project("Old")
                   .ProjectId("P-OLD")
                   .Member("anna")
                   .Member("ben")
                   .Member("carl")
                   .Session("ben", "PC-B")
                   .Session("carl", "PC-C")
                   .InModule(14)
                   .Project("New")
                   .ProjectId("P-NEW")
                   .Member("ben")
                   .Member("anna")
                   .Session("ben", "PC-B")
                   .Session("anna", "PC-A")
                   .Known("srv1", 1)
                   .Build()) {
    // The manager is a singleton, so what is set here holds for every UserUtils call in the test.
    // The user name has to be anna's, because the tests tell her own sessions from those of the
    // logins they act on.
    ServerConnectionManager& manager = ServerConnectionManager::GetInstance();
    manager.SetUserName("anna");
    manager.SetPassword("pw");
    manager.SetConnection("srv1", 5678, ServerConnectionManager::BothConnections);
  }

  // The logins with a live session on the project.
  std::vector<QN::UniString> OnlineAt(const QN::UniString& projectId) {
    // Keeps the order in which the server lists the sessions. The tests compare whole vectors, so
    // {"ben", "anna"} and {"anna", "ben"} are different results.
    std::vector<QN::UniString> logins;
    for (const auto& session : utils_.GetSessionList(projectId, 0)) logins.push_back(session.login);
    return logins;
  }

  // The module version selects the generation whose logout is used, 13 or 14 here; a version that
  // no module of the server has makes the project one to skip.
  static OVC::ProjectInterface Project(const QN::UniString& id, unsigned int moduleVersion) {
    OVC::ProjectInterface project(moduleVersion);
    project.SetId(id);
    return project;
  }

  static UserUtils::Logins LoginsOf(std::initializer_list<const char*> logins) {
    UserUtils::Logins set;
    for (const char* login : logins) set.Add(login);
    return set;
  }

  // The login must exist on srv1, since the lookup's result is dereferenced unchecked. The id is
  // returned by value and stays valid after the read.
  QN::UniString IdOf(const char* login) {
    return world_->Read(
        [&](const ServerSim::State& state) { return state.FindServer("srv1")->users.FindUserByLogin(login)->id; });
  }

  // world_ is built before a test can reach the server through utils_, which refers to the one
  // instance shared by all tests in the process.
  ServerSim::ScopedWorld world_;
  UserUtils& utils_ = UserUtils::Instance();
};

// anna has no session on P-OLD, so one is started for her to issue the logout. She is in the list
// as well, yet that session must not be logged out by force: it is closed in the ordinary way once
// ben is gone, which leaves carl.
TEST_F(UserUtilsTest, ForcedLogoutOnTheFirstGenerationSparesTheSessionItStartedItself) {
  utils_.ForceUsersLogoutFromProjects(LoginsOf({"anna", "ben"}), {Project("P-OLD", 13)});
  EXPECT_EQ(OnlineAt("P-OLD"), std::vector<QN::UniString>{"carl"});
  const auto logouts = world_->FindCalls("srv1", "ForceLogout");
  ASSERT_EQ(logouts.size(), 1u) << "only ben is logged out, not the administrator's own session";
  EXPECT_EQ(world_->CountCalls("srv1", "CloseSession"), 1u) << "the session opened for the purpose is closed";
}

// Here anna is online at P-NEW before the call. Unlike on module 13, being the one who asks does
// not spare her, so with ben gone too the project is empty.
TEST_F(UserUtilsTest, ForcedLogoutOnTheSecondGenerationLogsOutEveryListedMember) {
  utils_.ForceUsersLogoutFromProjects(LoginsOf({"anna", "ben"}), {Project("P-NEW", 14)});
  EXPECT_TRUE(OnlineAt("P-NEW").empty()) << "the administrator's own session too";
}

TEST_F(UserUtilsTest, ForcedLogoutContactsNothingWithoutLoginsOrProjects) {
  // The wildcards count every call to every server. The count is compared with this starting
  // value, so calls made while setting up do not matter.
  const uint32_t before = world_->CountCalls("*", "*");
  utils_.ForceUsersLogoutFromProjects(LoginsOf({}), {Project("P-OLD", 13)});
  utils_.ForceUsersLogoutFromProjects(LoginsOf({"ben"}), {});
  utils_.ForceUsersLogout(LoginsOf({}));
  EXPECT_EQ(world_->CountCalls("*", "*"), before);
  // The server has modules 13 and 14, so nothing serves version 15. Other calls may be made to
  // find that out, but no session may be started.
  utils_.ForceUsersLogoutFromProjects(LoginsOf({"ben"}), {Project("P-ELSEWHERE", 15)});
  EXPECT_EQ(world_->CountCalls("srv1", "StartSession"), 0u) << "a project on no module of the server is skipped";
}

// anna has no session on P-OLD, so the first notice starts and closes one. On P-NEW she is online
// already, so both counts must stay at 1; closing there would end a session that the helper did
// not open.
TEST_F(UserUtilsTest, ANoticeOpensAndClosesASessionOnlyWhenTheSenderHasNone) {
  UserUtils::LoginList failures;
  ASSERT_TRUE(utils_.SendMail("P-OLD", {"ben"}, "Roles change tonight.", failures));
  EXPECT_TRUE(failures.IsEmpty());
  EXPECT_EQ(world_->CountCalls("srv1", "StartSession"), 1u);
  EXPECT_EQ(world_->CountCalls("srv1", "CloseSession"), 1u);
  EXPECT_TRUE(utils_.SendMail("P-NEW", {"ben"}, "Again.", failures));
  EXPECT_EQ(world_->CountCalls("srv1", "StartSession"), 1u) << "anna's session on P-NEW is used";
  EXPECT_EQ(world_->CountCalls("srv1", "CloseSession"), 1u) << "and left open";

  // Reads the stored notice back the way a mail is made from a received message. The server keeps
  // the sender as the login, while the full name "Anna Berg" has to come out of the mail header.
  world_->Read([](const ServerSim::State& state) {
    const ServerSim::StoredMessage& stored = state.FindServer("srv1")->messages.at("P-OLD").at(0);
    EXPECT_EQ(stored.sender, "anna");
    Orvane::Protocol::Message message;
    QN::HashTable<QN::UniString, QN::UniString> header;
    // The stored header has another container type, so it is copied pair by pair into the table
    // that SetMailHeader takes.
    for (const auto& [key, value] : stored.header) header.Put(key, value);
    message.SetMailHeader(header);
    OVC::ClientMail mail(message);  // form B
    EXPECT_EQ(mail.GetBodyText(), "Roles change tonight.");
    EXPECT_EQ(mail.GetSenderFullName(), "Anna Berg");
    EXPECT_EQ(mail.GetType(), OVC::ClientMail::Type::Normal);
  });
}

// In all three rows the send fails as a whole and no recipient is named, so the result is false
// with an empty failure list. Callers therefore have to check the result and not just the list.
TEST_F(UserUtilsTest, AFailedNoticeIsReportedAndClosesTheSessionItOpened) {
  struct Row {
    const char* name;
    std::function<void(ServerSim::World&)> fail;
  };
  const Row rows[] = {
      {"the server refuses the send", [](ServerSim::World& w) { w.Inject(Fault::On("srv1", "SendMail").Refuse(19)); }},
      {"the connection breaks during the send",
       [](ServerSim::World& w) { w.Inject(Fault::On("srv1", "SendMail").Unreachable()); }},
      {"the server answers the send with false and names no recipient",
       [](ServerSim::World& w) { w.Inject(Fault::On("srv1", "SendMail").Fail(ServerSim::FailureKind::SendRefused)); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.fail(*world_);
    // Taken anew for each row, because the closes of the earlier rows are still in the record.
    const uint32_t closed = world_->CountCalls("srv1", "CloseSession");
    UserUtils::LoginList failures;
    EXPECT_FALSE(utils_.SendMail("P-OLD", {"ben"}, "Hello", failures));
    EXPECT_TRUE(failures.IsEmpty());
    EXPECT_EQ(world_->CountCalls("srv1", "CloseSession"), closed + 1);
    EXPECT_EQ(OnlineAt("P-OLD"), (std::vector<QN::UniString>{"ben", "carl"})) << "anna's session is gone";
  }
  // In this case the server can say who was not reached, so the list names the login and the
  // result is false as well.
  UserUtils::LoginList failures;
  EXPECT_FALSE(utils_.SendMail("P-OLD", {"ghost"}, "Hello", failures)) << "a recipient the server cannot reach";
  EXPECT_EQ(failures, UserUtils::LoginList({"ghost"}));
}

// The first row carries a user part with the coded password, which must not reach the screen. The
// host is replaced by the server's name when it is known, while port and project stay. An unknown
// host and a lan path come back as they are, even though the lan path names srv1.
TEST_F(UserUtilsTest, AFriendlyPathShowsTheServersNameAndNoUserPart) {
  const QN::UniString coded = OVCB::CodePassword("pw");
  const struct {
    QN::UniString path;
    QN::UniString friendly;
  } rows[] = {
      {QN::UniString("orvane://anna:") + coded + "@srv1:5678/Tower", "orvane://Main Office:5678/Tower"},
      {"orvane://srv1:5678/Tower", "orvane://Main Office:5678/Tower"},
      {"orvane://unknown:5678/Tower", "orvane://unknown:5678/Tower"},
      {"lan://srv1/1234", "lan://srv1/1234"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path.ToUtf8());
    const QN::UniString friendly = utils_.GetFriendlyPath(row.path);
    EXPECT_EQ(friendly, row.friendly);
    // Checked apart from the equality so that a leaked password is reported as such.
    EXPECT_FALSE(friendly.Contains(coded));
  }
}

// The rows sit on both sides of each change of unit: 60, 3600, 86400 and 604800 seconds. Amounts
// are cut, not rounded, so 119 seconds give 1 minute and 120 give 2. The plural starts at 2, so 0
// takes the singular. A time in the future comes out negative: -61 / 60 is cut to -1.
TEST_F(UserUtilsTest, LastActivityTexts) {
  const struct {
    int secondsAgo;
    const char* text;
  } rows[] = {
      {0, "0 minute ago"},      {59, "0 minute ago"},   {119, "1 minute ago"},       {120, "2 minutes ago"},
      {3599, "59 minutes ago"}, {3600, "1 hour ago"},   {86399, "23 hours ago"},     {86400, "1 day ago"},
      {604799, "6 days ago"},   {604800, "1 week ago"}, {2 * 604800, "2 weeks ago"}, {-61, "-1 minute ago"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.secondsAgo);
    char buffer[UserUtils::kLastActivityBufferSize];
    // The text is measured from the clock's second at the call: a call that straddles a new second is made
    // again, so a busy machine cannot move a row across its boundary.
    int now = 0;
    do {
      now = static_cast<int>(TIGetTime());
      // Leaves no zero byte in the buffer, so the comparison can succeed only if the call writes
      // its own terminator.
      std::memset(buffer, 'x', sizeof buffer);
      utils_.GetLastActivityStr(now - row.secondsAgo, buffer);
    } while (static_cast<int>(TIGetTime()) != now);
    EXPECT_STREQ(buffer, row.text);
  }
}

TEST_F(UserUtilsTest, SessionsMembersAndVersions) {
  EXPECT_TRUE(utils_.IsUserOnlineAtProject(world_->Read([](const ServerSim::State& state) {
    return state.FindServer("srv1")->users.FindUserByLogin("carl")->id;
  }),
                                           "P-OLD"));
  EXPECT_FALSE(utils_.IsUserOnlineAtProject("no-such-user", "P-OLD"));
  // With modules 13 and 14 on the server, the version reported is the newer one.
  EXPECT_EQ(utils_.GetServerVersion().major, 14u);

  Orvane::Protocol::ProjectInfo info;
  // A marker that shows whether a failed lookup writes to info; it must still be there after the
  // call for P-NONE.
  info.name = "untouched";
  EXPECT_EQ(utils_.GetOVCProject("P-NONE", &info), -7003);
  EXPECT_EQ(info.name, "untouched");
  EXPECT_EQ(utils_.GetOVCProject("P-NEW", &info), -7003) << "listed by the second module only";
  EXPECT_EQ(utils_.GetOVCProject("P-OLD", &info), 0);
  EXPECT_EQ(info.name, "Old");

  // P-NEW has two members and is named twice, and the results are joined without removing
  // duplicates: 2 * 2 = 4.
  const UserUtils::MemberList members = utils_.GetAllMembers({"P-NEW", "P-NEW"}, 5688, 5689);
  EXPECT_EQ(members.GetSize(), 4u) << "a member of two listed projects twice";
  // A login that is not a member is given back unchanged, so a caller has something to show.
  EXPECT_EQ(utils_.GetFullName("ghost", "P-NEW"), "ghost");

  // The same call returned 14 above. That it now gives a zero version shows that the failure is
  // not thrown to the caller and that the earlier answer is not reused.
  world_->Inject(Fault::On("srv1", "GetServerVersion").Unreachable());
  EXPECT_TRUE(utils_.GetServerVersion().IsZero());
}

// The answer scripted for the alert that reports a failed project listing.
constexpr short kCancel = 2;

// The projects are checked in the order the server lists them (P-OLD, then P-NEW), up to the first at which
// the user is online; after a listing that failed for one module, the projects listed are still checked.
TEST_F(UserUtilsTest, OnlineAnywhereChecksTheListedProjectsInOrderUpToTheFirstHit) {
  struct Row {
    const char* name;
    const char* login;
    const char* failingListing;  // the module whose project listing fails; null: none
    bool online;
    // The number of projects whose sessions are asked for, which shows where the search stopped.
    uint32_t checks;
  };
  // carl is online at P-OLD only. If module 13's listing fails, P-NEW is the one project left to
  // check and he counts as offline; if module 14's fails, P-OLD is still listed and the first
  // check finds him.
  const Row rows[] = {
      {"online at the first project", "ben", nullptr, true, 1},
      {"online at the second project only", "anna", nullptr, true, 2},
      {"online nowhere", "admin-less", nullptr, false, 2},
      {"the first module's listing fails", "carl", "13", false, 1},
      {"the second module's listing fails", "carl", "14", true, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Starts each row with a fresh connection manager, so that a project list obtained in an
    // earlier row cannot hide the fault injected below.
    ServerConnectionManager::GetInstance().ResetForTesting();
    ServerConnectionManager& manager = ServerConnectionManager::GetInstance();
    manager.SetUserName("anna");
    manager.SetPassword("pw");
    manager.SetConnection("srv1", 5678, ServerConnectionManager::BothConnections);
    if (row.failingListing != nullptr) {
      // Module 13 is asked for its projects first and module 14 second, so the number of the call
      // picks the module that fails.
      const uint32_t call = std::string(row.failingListing) == "13" ? 1 : 2;
      world_->Inject(
          Fault::On("srv1", "ProjectRepository.GetProjects").OnCall(call).Fail(ServerSim::FailureKind::Generic));
      VX::Testing::ExpectAlert(32013, kCancel);  // the project manager tells the failure
    }
    // "admin-less" is no user of the server, and IdOf needs one that exists, so this row passes an
    // id that belongs to nobody.
    const QN::UniString id = std::string(row.login) == "admin-less" ? QN::UniString("no-such-user") : IdOf(row.login);
    // Drops the calls recorded so far; the GetSessions calls counted below then come from
    // IsUserOnline alone.
    world_->ClearCalls();

    EXPECT_EQ(utils_.IsUserOnline(id), row.online);
    std::vector<QN::UniString> checked;
    for (const ServerSim::CallRecord& call : world_->FindCalls("srv1", "GetSessions")) {
      // The first argument of GetSessions is the project id, so the list holds the projects in the
      // order they were checked.
      checked.push_back(call.arguments.at(0));
    }
    ASSERT_EQ(checked.size(), row.checks);
    EXPECT_EQ(checked.front(), row.failingListing != nullptr && std::string(row.failingListing) == "13"
                                   ? QN::UniString("P-NEW")
                                   : QN::UniString("P-OLD"));
    // A fault left in place would also hit the next row. The scripted alert must have come up in
    // this row, which proves that the failure was reported to the user.
    world_->ClearFaults();
    VX::Testing::VerifyAllUsed();
  }
}

// The repository is reached under the server name as stored: here an address of the branch server, which the
// connection cache would validate to the main server's host.
TEST(UserUtilsRepository, TheUserRepositoryIsReachedUnderTheStoredServerName) {
  // The name "office" leads to two places: it is the display name of srv1 and the internal host of
  // srv2. Which server records the connection therefore shows how the name was resolved.
  ServerSim::ScopedWorld world(ServerSim::World::Builder()
                                   .Server("srv1", 5678)
                                   .Name("office")
                                   .Module(14)
                                   .User("anna", "pw")
                                   .Administrator()
                                   .Server("srv2", 5678)
                                   .InternalHost("office")
                                   .Module(14)
                                   .User("anna", "pw")
                                   .Administrator()
                                   .Known("srv1", 1)
                                   .Build());
  ServerConnectionManager& manager = ServerConnectionManager::GetInstance();
  manager.ResetForTesting();
  manager.SetUserName("anna");
  manager.SetPassword("pw");
  manager.SetConnection("office", 5678, ServerConnectionManager::UserRepositoryConnection);
  // Without this the test would prove nothing: the validated name has to differ from the stored
  // one for the two ways to reach different servers.
  ASSERT_EQ(manager.GetValidatedServerName(), QN::UniString("srv1")) << "the cache knows the name";
  world->ClearCalls();

  QN::CountedPtr<Orvane::Server::Management::V2::UserRepository> repository = UserUtils::Instance().GetUserRepo();
  ASSERT_FALSE(repository.IsNull());
  // Counted before GetUserRepo is called again below, since every call makes a connection of its
  // own.
  EXPECT_EQ(world->CountCalls("srv2", "UserRepository.Connect"), 1u);
  EXPECT_EQ(world->CountCalls("srv1", "UserRepository.Connect"), 0u);
  EXPECT_EQ(UserUtils::Instance().GetUserRepo().Get() == repository.Get(), false) << "a new connection per call";
  repository->Close();
}

// The modules the pie charts count, by the kind the server reports: the server itself (1), its module list
// (2), the module list of the configuration at the port the server names (3), and the module list also for a
// kind this client does not know.
TEST(UserUtilsModulePorts, TheModulesFollowTheServersKind) {
  using Modules = std::vector<UserUtils::ModuleInfo>;
  struct Row {
    const char* name;
    uint32_t kind;
    // Used by kind 3 alone; the other rows leave it at 0.
    uint16_t redirectPort;
    Modules expected;
  };
  // The server's own version, 15, differs from both of its modules, so kind 1 is recognizable by
  // {15, 5678}. The other kinds must give the module list in the server's order.
  const Row rows[] = {
      {"kind 1: the server's version and its own model port", 1, 0, {{15, 5678}}},
      {"kind 2: every module", 2, 0, {{13, 5678}, {14, 5688}}},
      {"kind 3: the modules of the configuration at the port it names", 3, 5700, {{13, 5678}, {14, 5688}}},
      {"another kind: every module too", 4, 0, {{13, 5678}, {14, 5688}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ServerSim::ScopedWorld world(ServerSim::World::Builder()
                                     .Server("srv1", 5678)
                                     .Version(15, 0)
                                     .Kind(row.kind, row.redirectPort)
                                     .Module(13, 5678)
                                     .Module(14, 5688)
                                     .Build());
    OVCB::OrvaneClient client("srv1", 5678, /*option=*/true);
    const QN::Array<UserUtils::ModuleInfo> modules = UserUtils::Instance().GetServerModulePorts(client);
    // Copied into a vector to compare the whole list, order included.
    EXPECT_EQ(Modules(modules.begin(), modules.end()), row.expected);
  }
}

TEST_F(UserUtilsTest, TheMembersOfOneProject) {
  std::vector<std::string> logins;
  for (const auto& member : utils_.GetMemberList("P-NEW", 5688, 5689)) logins.push_back(member.GetLoginName().ToUtf8());
  // The order of the members is not part of what is promised here, so the logins are sorted before
  // the comparison.
  std::sort(logins.begin(), logins.end());
  EXPECT_EQ(logins, (std::vector<std::string>{"anna", "ben"}));
  // An unknown project gives an empty list, which a caller cannot tell from a project without
  // members.
  EXPECT_TRUE(utils_.GetMemberList("P-NONE", 5688, 5689).IsEmpty());
}

// Each wrapper logs out exactly the logins it was given from exactly the projects it names (every project of
// the server when it names none).
TEST_F(UserUtilsTest, TheForcedLogoutWrappersNameTheirLoginsAndProjects) {
  struct Row {
    const char* name;
    std::function<void()> logout;
    std::vector<QN::UniString> onlineAtOld;
    std::vector<QN::UniString> onlineAtNew;
  };
  // The rows build on each other, starting from ben and carl at P-OLD and ben and anna at P-NEW.
  // The first removes carl from P-OLD, the second anna from P-NEW, and the third ben from both, so
  // they cannot be reordered without changing the expected lists.
  const Row rows[] = {
      {"one login from one project",
       [&] { utils_.ForceUserLogoutFromProject("carl", Project("P-OLD", 13)); },
       {"ben"},
       {"ben", "anna"}},
      {"several logins from one project",
       [&] {
         // carl is named too but has no session on P-NEW; a listed login that is offline must not
         // disturb the logout of the others.
         utils_.ForceUsersLogoutFromProject(LoginsOf({"anna", "carl"}), Project("P-NEW", 14));
       },
       {"ben"},
       {"ben"}},
      {"one login from every project", [&] { utils_.ForceUserLogout("ben"); }, {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.logout();
    // Both projects are checked after every row, so a logout that reaches beyond the named project
    // is noticed.
    EXPECT_EQ(OnlineAt("P-OLD"), row.onlineAtOld);
    EXPECT_EQ(OnlineAt("P-NEW"), row.onlineAtNew);
  }
}

}  // namespace
