/*
 * Runs project connections against a simulated server and compares the check result, the raised
 * signals, the server calls, the stored computer names, the cache and the remembered logins. A
 * test installs or changes the world, gets a manager for a project and login, and then either
 * calls the static functions of ProjectConnectionBase or builds a read or write connection on that
 * manager. State lives in three places that outlast a single connection: the sessions on the
 * server, the descriptor the manager caches, and the settings file. Several tests therefore depend
 * on the order of their steps, since an earlier check changes what a later one finds.
 */
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <OVCB/PresenceService.hpp>
#include <OVCB/UserAttributes.hpp>
#include <OVCTest/FileText.hpp>
#include <OVCTest/ScopedLogCapture.hpp>
#include <ServerSim/Fault.hpp>

#include "ConnectionTestSupport.hpp"
#include "ProjectAccess/ProjectConnectionBase.hpp"
#include "ProjectAccess/ReadProjectConnection.hpp"
#include "ProjectAccess/WriteProjectConnection.hpp"
#include "ServerAccess/OrvaneInfo.hpp"

namespace {

using ConnectionTest::Raised;
using ConnectionTest::SignalId;
using OVC::ProjectConnectionBase;
using OVC::ReadProjectConnection;
using OVC::WriteProjectConnection;
using ServerSim::Fault;

class ProjectConnectionTest : public ConnectionTest::ConnectionFixture {};

// One check of anna's connection: what is prepared, whether it is made for writing, the presence
// state set beforehand, and the result and exact list of signals expected. An empty list means
// that a signal would fail the row.
struct CheckRow {
  const char* name;
  const char* project;
  const char* password;
  std::function<void(ConnectionTest::ConnectionFixture&)> setUp;  // sessions, states and faults of the row
  bool write;
  int32_t presence;
  ProjectConnectionBase::CheckResult result;
  std::vector<Raised> signals;
};

// Result and signal are separate expectations: WriteRefused comes with a signal when the project's
// state refuses writing, but without one when the server answers with code 24. The Failed and
// NotChecked rows raise none either.
TEST_F(ProjectConnectionTest, CheckGivesEachResultWithItsSignal) {
  auto none = [](ConnectionTest::ConnectionFixture&) {};
  using T = ConnectionTest::ConnectionFixture;
  const std::vector<CheckRow> rows = {
      {"usable", "Tower", "pw", none, true, OVCB::PresenceService::Unknown, ProjectConnectionBase::Usable, {}},
      {"server unreachable",
       "Tower",
       "pw",
       [](T& t) { t.World().Inject(Fault::On("srv", "Connect").Unreachable()); },
       false,
       OVCB::PresenceService::Unknown,
       ProjectConnectionBase::Failed,
       {}},
      {"connection lost at the membership check",
       "Tower",
       "pw",
       [](T& t) { t.World().Inject(Fault::On("srv", "IsProjectMember").Unreachable()); },
       false,
       OVCB::PresenceService::Unknown,
       ProjectConnectionBase::Failed,
       {}},
      {"response code other than the listed ones",
       "Tower",
       "pw",
       [](T& t) { t.World().Inject(Fault::On("srv", "GetSessions").Refuse(19)); },
       false,
       OVCB::PresenceService::Unknown,
       ProjectConnectionBase::Failed,
       {}},
      {"not a member",
       "Annex",
       "pw",
       none,
       false,
       OVCB::PresenceService::Unknown,
       ProjectConnectionBase::Refused,
       {{SignalId::UserRefused, ""}}},
      {"wrong password (10)",
       "Tower",
       "wrong",
       none,
       false,
       OVCB::PresenceService::Online,
       ProjectConnectionBase::Refused,
       {{SignalId::UserRefused, ""}}},
      {"session of another computer",
       "Tower",
       "pw",
       [](T& t) { t.OpenSession("anna", "P-TOWER", std::string("OTHER-PC", 9)); },
       false,
       OVCB::PresenceService::Unknown,
       ProjectConnectionBase::SessionOnOtherComputer,
       {{SignalId::SessionOnOtherComputer, "OTHER-PC"}}},
      {"name differs from the stored one only in case",
       "tower",
       "pw",
       none,
       false,
       OVCB::PresenceService::Unknown,
       ProjectConnectionBase::NotListed,
       {{SignalId::ProjectNotListed, ""}}},
      {"project missing",
       "Nowhere",
       "pw",
       none,
       false,
       OVCB::PresenceService::Unknown,
       ProjectConnectionBase::ProjectMissing,
       {{SignalId::ProjectMissing, ""}}},
      {"project state refuses writing",
       "Tower",
       "pw",
       [](T& t) {
         t.World().Write(
             [](ServerSim::State& s) { s.FindServer("srv")->modules[0].FindProject("P-TOWER")->state = 1; });
       },
       true,
       OVCB::PresenceService::Unknown,
       ProjectConnectionBase::WriteRefused,
       {{SignalId::WriteRefused, ""}}},
      {"project state is not asked for reading",
       "Tower",
       "pw",
       [](T& t) {
         // The same state 1 as in the row before. Only the write flag differs, so a connection for
         // reading ends as Usable where one for writing ended as WriteRefused.
         t.World().Write(
             [](ServerSim::State& s) { s.FindServer("srv")->modules[0].FindProject("P-TOWER")->state = 1; });
       },
       false,
       OVCB::PresenceService::Unknown,
       ProjectConnectionBase::Usable,
       {}},
      {"response code 24",
       "Tower",
       "pw",
       [](T& t) { t.World().Inject(Fault::On("srv", "GetProjectMembers").Refuse(24)); },
       false,
       OVCB::PresenceService::Unknown,
       ProjectConnectionBase::WriteRefused,
       {}},
      {"server version does not fit",
       "Tower",
       "pw",
       [](T& t) { t.World().Inject(Fault::On("srv", "Authenticate").IncompatibleVersion()); },
       false,
       OVCB::PresenceService::Unknown,
       ProjectConnectionBase::VersionMismatch,
       {{SignalId::VersionMismatch, ""}}},
      {"presence offline",
       "Tower",
       "pw",
       none,
       false,
       OVCB::PresenceService::Offline,
       ProjectConnectionBase::NotChecked,
       {}},
      {"presence forced offline",
       "Tower",
       "pw",
       none,
       false,
       OVCB::PresenceService::ForcedOffline,
       ProjectConnectionBase::NotChecked,
       {}},
  };
  // The order matters within a row: the world is replaced first, because sessions and faults from
  // setUp belong to the world in place when it runs, and the presence is set last, because its
  // service is reached through the manager.
  for (const CheckRow& row : rows) {
    SCOPED_TRACE(row.name);
    InstallWorld(Builder());
    // Without this, a session or project id cached by an earlier row could be compared with the
    // new world and change the result.
    ForgetCaches();
    row.setUp(*this);
    auto manager = Manager(row.project, "anna", row.password);
    manager->GetSignalClient()->GetPresenceService().SetState(row.presence);
    OVCTest::ScopedLogCapture log;

    std::unique_ptr<ProjectConnectionBase> connection;
    if (row.write) {
      connection = std::make_unique<WriteProjectConnection>(manager.get(), false);
    } else {
      connection = std::make_unique<ReadProjectConnection>(manager.get(), false);
    }
    // Usable is the one result that counts as open. A connection that was refused, failed or was
    // not checked stays closed.
    EXPECT_EQ(connection->IsOpen(), row.result == ProjectConnectionBase::Usable);
    EXPECT_EQ(connection->GetCheckResult(), row.result);
    EXPECT_EQ(Signals(*manager), row.signals);
    const int32_t presence = manager->GetSignalClient()->GetPresenceService().GetState();
    // A usable check moves the presence from Unknown to Online. The other results leave it as the
    // row set it, so the wrong password, for example, does not turn Online into something else.
    EXPECT_EQ(presence, row.result == ProjectConnectionBase::Usable ? OVCB::PresenceService::Online : row.presence);
    if (row.result == ProjectConnectionBase::NotChecked) {
      EXPECT_TRUE(log.Contains("OVC::ProjectConnection::Check return Offfline about presenceState."));
      // Both offline states end the check before the first contact, so not even Connect is
      // counted.
      EXPECT_EQ(World().CountCalls("srv", "Connect"), 0u) << "the server is not asked";
    } else {
      // The log holds the result as the number of its enumerator, so renumbering CheckResult
      // changes the logged text as well.
      EXPECT_TRUE(log.Contains("OVC::ProjectConnection::Check result : " + std::to_string(row.result)));
    }
    // The connection was given the manager as a raw pointer and so is destroyed before it.
    connection.reset();
    manager.reset();
  }
}

// The second argument of Check decides whether the result is reported as a signal; the result
// itself is the same either way. The first call passes false and leaves the list empty, the second
// passes true and adds one ProjectMissing.
TEST_F(ProjectConnectionTest, SecondaryAndUnreportedChecksRaiseNoSignal) {
  auto primary = Manager("Nowhere");
  OVCTest::ScopedLogCapture log;
  EXPECT_EQ(ProjectConnectionBase::Check(primary.get(), false), ProjectConnectionBase::ProjectMissing);
  EXPECT_TRUE(Signals(*primary).empty());
  EXPECT_EQ(ProjectConnectionBase::Check(primary.get(), true), ProjectConnectionBase::ProjectMissing);
  EXPECT_EQ(Signals(*primary), (std::vector<Raised>{{SignalId::ProjectMissing, ""}}));

  auto secondary = Manager("Annex", "anna", "pw", /*primary=*/false);
  ReadProjectConnection connection(secondary.get(), true);
  EXPECT_EQ(connection.GetCheckResult(), ProjectConnectionBase::Refused);
  EXPECT_TRUE(log.Contains("Secondary OVC::ProjectConnection created"));
  EXPECT_TRUE(log.Contains("OVC::ProjectConnection created"));

  // A null manager is accepted by the static check and by the constructor alike. Both give Failed,
  // and the connection counts as closed.
  EXPECT_EQ(ProjectConnectionBase::Check(nullptr, true), ProjectConnectionBase::Failed);
  ReadProjectConnection without(nullptr, true);
  EXPECT_EQ(without.GetCheckResult(), ProjectConnectionBase::Failed);
  EXPECT_FALSE(without.IsOpen());
}

// Follows one cached session id through three situations: stale with no session on the server,
// stale but ignored, and stale while the server has a valid one. The second step starts the
// session that the third relies on, so the steps can't be reordered.
TEST_F(ProjectConnectionTest, ACachedSessionOtherThanTheServersGivesFiveUnlessIgnored) {
  auto manager = Manager("Tower");
  // Plants an id the server does not know. The check trusts neither side alone: cached and actual
  // session must agree, or it ends as NotListed.
  Descriptor(*manager).SetSessionId("S-GONE");

  EXPECT_EQ(ProjectConnectionBase::Check(manager.get(), true), ProjectConnectionBase::NotListed);
  EXPECT_EQ(Signals(*manager), (std::vector<Raised>{{SignalId::ProjectNotListed, ""}}));
  EXPECT_EQ(World().CountCalls("srv", "StartSession"), 0u) << "the server has no session and none is started";

  // Ignoring the cached session starts one, and the cache takes it.
  EXPECT_TRUE(ProjectConnectionBase::ReceiveSession(manager.get(), true));
  EXPECT_EQ(World().CountCalls("srv", "StartSession"), 1u);
  // Kept as a copy, because the descriptor's id is overwritten below and the first value is needed
  // for the comparison at the end.
  const QN::UniString started = Descriptor(*manager).GetSessionId();
  EXPECT_NE(started, QN::UniString("S-GONE"));
  EXPECT_FALSE(started.IsEmpty());

  // With a session on the server, ignoring a stale cached one takes the server's.
  Descriptor(*manager).SetSessionId("S-GONE");
  EXPECT_EQ(ProjectConnectionBase::Check(manager.get(), false), ProjectConnectionBase::NotListed);
  EXPECT_TRUE(ProjectConnectionBase::ReceiveSession(manager.get(), true));
  EXPECT_EQ(Descriptor(*manager).GetSessionId(), started);
  // The count is still 1 from the earlier start, which shows that the id was taken from the
  // server's existing session and that no second one was opened.
  EXPECT_EQ(World().CountCalls("srv", "StartSession"), 1u);
}

TEST_F(ProjectConnectionTest, ARefusedSessionStartEndsTheCheckAsItsCodeSays) {
  struct Row {
    int32_t code;
    ProjectConnectionBase::CheckResult result;
  };
  // The code of the refused start selects the result: 16 gives Refused, 24 gives WriteRefused, and
  // 20 stands for the codes without a result of their own, which end as Failed.
  for (const Row& row : {Row{16, ProjectConnectionBase::Refused}, Row{24, ProjectConnectionBase::WriteRefused},
                         Row{20, ProjectConnectionBase::Failed}}) {
    SCOPED_TRACE(row.code);
    // A new world for each code, so that the fault of the previous row is gone and the count of
    // GetSessions below belongs to this row alone.
    InstallWorld(Builder());
    ForgetCaches();
    World().Inject(Fault::On("srv", "StartSession").Refuse(row.code));
    auto manager = Manager("Tower", "ben");
    ReadProjectConnection connection(manager.get(), true);
    EXPECT_EQ(connection.GetCheckResult(), row.result);
    EXPECT_EQ(World().CountCalls("srv", "GetSessions"), 1u) << "only code 17 lists the sessions again";
  }
}

// The stored name goes through three values: 0 bytes, then THIS-PC written by the full check, then
// OTHER-PC set by the test and replaced on request. Each step starts from what the previous one
// left on the server.
TEST_F(ProjectConnectionTest, ComputerNameIsWrittenOnlyByAFullCheckAndTakenOverOnlyOnRequest) {
  // A session of anna from no computer yet: an empty attribute, 0 bytes.
  OpenSession("anna", "P-TOWER", std::string());
  auto manager = Manager("Tower");

  EXPECT_EQ(ProjectConnectionBase::Check(manager.get(), true), ProjectConnectionBase::Usable);
  EXPECT_EQ(ComputerNames("anna"), std::vector<std::string>{""}) << "the static check is silent";
  // Building a connection with false does not write the name yet, so this reader still meets the 0
  // bytes. The name is written once the connection below is asked whether it is open.
  ReadProjectConnection reader(manager.get(), false);
  QN::UniString name;
  EXPECT_FALSE(reader.GetSessionComputerAttribute(name)) << "a 0-byte attribute reads as empty";
  EXPECT_TRUE(name.IsEmpty());

  ReadProjectConnection opened(manager.get(), false);
  EXPECT_TRUE(opened.IsOpen());
  // THIS-PC has 7 characters. The length 8 takes in the zero that ends the literal, which the
  // stored bytes must contain too.
  EXPECT_EQ(ComputerNames("anna"), std::vector<std::string>{std::string("THIS-PC", 8)}) << "with its closing zero";
  EXPECT_TRUE(opened.GetSessionComputerAttribute(name));
  EXPECT_EQ(name, QN::UniString("THIS-PC"));

  // A name stored without a closing zero keeps its last character.
  SetComputerName("anna", std::string("OTHER-PC"));
  // The static check reports the other computer but leaves its name in place. ReceiveSession is
  // the request that takes the session over and overwrites the name, after which the same check is
  // Usable.
  EXPECT_EQ(ProjectConnectionBase::Check(manager.get(), true), ProjectConnectionBase::SessionOnOtherComputer);
  EXPECT_EQ(Signals(*manager), (std::vector<Raised>{{SignalId::SessionOnOtherComputer, "OTHER-PC"}}));
  EXPECT_TRUE(ProjectConnectionBase::ReceiveSession(manager.get(), false));
  EXPECT_EQ(ComputerNames("anna"), std::vector<std::string>{std::string("THIS-PC", 8)});
  EXPECT_EQ(ProjectConnectionBase::Check(manager.get(), true), ProjectConnectionBase::Usable);
}

// The name can't be stored unchanged, so comparing the stored bytes with the original name would
// make the user's own computer look like another one. The test takes the same name through the
// check, the edit conflict of a primary and a secondary manager, and the session states.
TEST_F(ProjectConnectionTest, TheUsersOwnComputerIsRecognisedWhateverItsName) {
  ServerSim::World::Builder builder = Builder();
  builder.ComputerName("\u0418\u0412\u0410\u041d-PC");  // outside the library's code page
  InstallWorld(builder);
  auto manager = Manager("Tower");
  // The first open writes the name and the second has to recognise what was written, so a single
  // pass would not test the comparison.
  for (const char* open : {"first open", "second open"}) {
    SCOPED_TRACE(open);
    EXPECT_EQ(WriteProjectConnection(manager.get(), true).GetCheckResult(), ProjectConnectionBase::Usable);
    EXPECT_TRUE(Signals(*manager).empty());
  }
  // The four letters outside the code page become four question marks, and with -PC and the
  // closing zero that makes 8 bytes. The literal is split because two question marks followed by a
  // minus sign form a trigraph, which a compiler that honours trigraphs would replace; the pieces
  // are joined only after that step.
  EXPECT_EQ(ComputerNames("anna"), std::vector<std::string>{std::string("????"
                                                                        "-PC",
                                                                        8)})
      << "the bytes stay as written";
  EXPECT_FALSE(ProjectConnectionBase::IsEditConflict(manager.get()));
  auto secondary = Manager("Tower", "anna", "pw", /*primary=*/false);
  EXPECT_FALSE(ProjectConnectionBase::IsEditConflict(secondary.get()));

  Orvane::Client::OrvaneClient client("srv", 5678, "anna", "pw", true);
  QN::PagedArray<Orvane::Protocol::ProjectInfo, 8> projects;
  client.GetProjects(projects, true);
  QN::HashTable<QN::UniString, OVC::LoginInfo> states;
  // The session states come from a plain client without a manager, so they need the same treatment
  // of the name: joined, and not on another computer.
  EXPECT_TRUE(OVC::GetProjectSessionStates(&client, projects, states));
  ASSERT_TRUE(states.ContainsKey("P-TOWER"));
  EXPECT_TRUE(states.Get("P-TOWER").joined);
  EXPECT_FALSE(states.Get("P-TOWER").sessionOnOtherComputer);
}

TEST_F(ProjectConnectionTest, ComputerAttributeOfAFailedCheckIsReadFromTheProjectsFirstSession) {
  OpenSession("anna", "P-TOWER", std::string("OTHER-PC", 9));
  auto manager = Manager("Tower");
  // The cached project id no longer matches Tower on the server, so the check ends as
  // ProjectMissing. The computer name is still found, because the session is looked up on the
  // server and not through the cached id.
  Descriptor(*manager).SetProjectId("P-REPLACED");
  ReadProjectConnection connection(manager.get(), false);
  QN::UniString name;
  EXPECT_TRUE(connection.GetSessionComputerAttribute(name));
  EXPECT_EQ(connection.GetCheckResult(), ProjectConnectionBase::ProjectMissing);
  EXPECT_EQ(name, QN::UniString("OTHER-PC"));
  EXPECT_TRUE(Signals(*manager).empty()) << "the check it runs reports no signal";

  ReadProjectConnection unreachable(nullptr, false);
  // The name still holds OTHER-PC from the call above. A failed read has to empty it, so that a
  // caller can't mistake the old value for a new one.
  EXPECT_FALSE(unreachable.GetSessionComputerAttribute(name));
  EXPECT_TRUE(name.IsEmpty());
}

TEST_F(ProjectConnectionTest, SuccessFillsTheCacheOnceAndRemembersTheLogin) {
  auto manager = Manager("Tower");
  // Created after the manager, so that the writes counted from here on are those of the check.
  CacheTest::WriteCounter writes;
  ReadProjectConnection connection(manager.get(), true);
  ASSERT_EQ(connection.GetCheckResult(), ProjectConnectionBase::Usable);

  ASSERT_EQ(writes.written.size(), 1u) << "one write for the whole fill";
  EXPECT_EQ(writes.written[0], manager->GetCachedProjectInfo());
  const OVC::CachedProjectInfo& descriptor = Descriptor(*manager);
  // A copy of the simulated user, whose id, full name and number are the values the descriptor
  // must have taken over.
  const ServerSim::User anna = *World().GetServer("srv")->users.FindUserByLogin("anna");
  EXPECT_FALSE(descriptor.GetSessionId().IsEmpty());
  EXPECT_EQ(descriptor.GetProjectId(), QN::UniString("P-TOWER"));
  EXPECT_EQ(descriptor.GetUserId(), anna.id);
  EXPECT_EQ(descriptor.GetUserName(), anna.GetFullName());
  EXPECT_EQ(descriptor.GetLogonId(), anna.number);
  EXPECT_EQ(descriptor.GetRoleName(), QN::UniString("Architect"));
  EXPECT_TRUE(descriptor.GetPermissions().Contains("Write"));
  EXPECT_EQ(descriptor.GetCategoryName(), QN::UniString("Housing"));
  // Reads the file itself, since the descriptor in memory would look right even if the one write
  // had come before the project id was filled in.
  const std::string file = OVCTest::ReadFileText(FileOf(descriptor));
  EXPECT_NE(file.find("<ProjectId>P-TOWER</ProjectId>"), std::string::npos) << file;
  ASSERT_NE(manager->GetUserAttributes(), nullptr);
  EXPECT_EQ(manager->GetUserAttributes()->GetRoleName(), QN::UniString("Architect"));
  EXPECT_TRUE(manager->GetUserAttributes()->HasPermission("Read"));

  // The settings are loaded only after the check, so they show what it saved: anna as the last
  // user, with the password she logged in with.
  Orvane::Server::ManagementTool::GUI::OrvaneInfo settings;
  EXPECT_EQ(settings.GetUserDefaultPassword("anna"), QN::UniString("pw"));
  EXPECT_EQ(settings.GetLastUserName(), QN::UniString("anna"));

  // Nothing changed: a second check writes nothing, and new attributes handed over free the old ones.
  ReadProjectConnection again(manager.get(), true);
  EXPECT_EQ(again.GetCheckResult(), ProjectConnectionBase::Usable);
  EXPECT_EQ(writes.written.size(), 1u);
  // An empty cached session makes ReceiveSession fill the descriptor again. The count goes from 1
  // to 2 with this line and to 3 with the fill, which is again a single write.
  Descriptor(*manager).SetSessionId("");
  EXPECT_TRUE(ProjectConnectionBase::ReceiveSession(manager.get(), false));
  EXPECT_EQ(writes.written.size(), 3u) << "the test's own write, then one fill";
}

// The login used for one new session and the three passwords anna's settings must hold afterwards.
// The starting value is the same in each row, so an expected "old" means that the entry was left
// alone.
struct RememberedLoginCase {
  const char* name;
  const char* server;
  uint16_t port;
  const char* project;
  const char* password;
  const char* srvPassword;   // anna's password remembered for srv afterwards
  const char* srv2Password;  // and for srv2
  const char* defaultPassword;
};

// anna's settings remember "old" for srv, the last server. A new session stores its login's password for the
// project's server; only a project on the last server makes it the default password, which hand-entered servers
// receive: srv2's password must not reach them.
TEST_F(ProjectConnectionTest, ANewSessionMakesItsPasswordTheDefaultOnlyOnTheLastServer) {
  InstallWorld(WithSecondServer());
  const std::vector<RememberedLoginCase> cases = {
      {"a project on the last server", "srv", 5678, "Tower", "pw", "pw", "pw", "pw"},
      {"a project on another server", "srv2", 5679, "Bridge", "pw2", "old", "pw2", "old"},
  };
  for (const RememberedLoginCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Both rows use the same settings file. Without removing it, the passwords stored by the first
    // row would still be there in the second.
    std::filesystem::remove(SettingsFile());
    {
      // The block ends the life of this object before the connection is made, so the connection
      // works from the saved file and not alongside an open copy.
      Orvane::Server::ManagementTool::GUI::OrvaneInfo settings;
      settings.AddUser("anna", "old", "srv");
      settings.SetLastServerName("srv");
      settings.SaveOrvaneInfo();
    }
    IO::Location location;
    // The manager is built from a location here, because the server and the port change with the
    // row.
    CacheTest::Connection(c.server, c.port, c.project, "anna", c.password).ToLocation(location);
    OVC::ClientProjectConnectionManager manager(location, true);
    ASSERT_EQ(ReadProjectConnection(&manager, true).GetCheckResult(), ProjectConnectionBase::Usable);

    // Loaded anew to see what the session saved. For Bridge on srv2, pw2 is stored for srv2 only,
    // while srv and the default both keep "old".
    const Orvane::Server::ManagementTool::GUI::OrvaneInfo settings;
    EXPECT_EQ(settings.GetUserPassword("anna", "srv").ToUtf8(), c.srvPassword);
    EXPECT_EQ(settings.GetUserPassword("anna", "srv2").ToUtf8(), c.srv2Password);
    EXPECT_EQ(settings.GetUserDefaultPassword("anna").ToUtf8(), c.defaultPassword);
    EXPECT_EQ(settings.GetLastUserName().ToUtf8(), "anna");
    // Opening a project on srv2 does not make it the last server, so a later session there would
    // not change the default password either.
    EXPECT_EQ(settings.GetLastServerName().ToUtf8(), "srv");
  }
}

// Tells a session without a computer name from one that names another computer. The first is
// claimed by writing this computer's name and is no conflict; the second is a conflict and raises
// a signal with the other name.
TEST_F(ProjectConnectionTest, EditConflictWritesAnEmptyNameAndReportsAnotherComputer) {
  // Here the session has no name attribute at all, unlike the tests that store one of 0 bytes.
  OpenSession("anna", "P-TOWER", std::nullopt);
  OpenSession("ben", "P-TOWER", std::string("OTHER-PC", 9));
  auto anna = Manager("Tower");
  EXPECT_FALSE(ProjectConnectionBase::IsEditConflict(anna.get()));
  EXPECT_EQ(ComputerNames("anna"), std::vector<std::string>{std::string("THIS-PC", 8)});
  EXPECT_TRUE(Signals(*anna).empty());

  auto ben = Manager("Tower", "ben");
  EXPECT_TRUE(ProjectConnectionBase::IsEditConflict(ben.get()));
  EXPECT_EQ(Signals(*ben), (std::vector<Raised>{{SignalId::SessionOnOtherComputer, "OTHER-PC"}}));

  // A secondary manager compares the first session's name itself, without signals or writes.
  auto secondary = Manager("Tower", "ben", "pw", /*primary=*/false);
  EXPECT_TRUE(ProjectConnectionBase::IsEditConflict(secondary.get()));
  // Stored without a closing zero, the name must still equal this computer's, so the conflict of
  // the line before is gone.
  SetComputerName("ben", std::string("THIS-PC"));
  EXPECT_FALSE(ProjectConnectionBase::IsEditConflict(secondary.get()));
  EXPECT_FALSE(ProjectConnectionBase::IsEditConflict(nullptr));
}

// Gives anna three projects whose sessions differ in the stored name: another computer's, an empty
// one and this computer's. The states are then read in one call for the whole list.
TEST_F(ProjectConnectionTest, SessionStatesTellJoinedProjectsAndOtherComputers) {
  ServerSim::World::Builder builder = Builder();
  builder.Project("Hall").ProjectId("P-HALL").Member("anna");
  InstallWorld(builder);
  World().Write([](ServerSim::State& state) {
    // Anna is not a member of Annex herself. The entry for the group of all users is what brings
    // the project into her list.
    ServerSim::ProjectMember everyone;
    everyone.memberId = ServerSim::GroupIds::EveryOne;
    state.FindServer("srv")->modules[0].FindProject("P-ANNEX")->members.push_back(everyone);
  });
  OpenSession("anna", "P-ANNEX", std::string("OTHER-PC"));  // written without a closing zero
  OpenSession("anna", "P-HALL", std::string());
  OpenSession("anna", "P-TOWER", std::string("THIS-PC", 8));
  Orvane::Client::OrvaneClient client("srv", 5678, "anna", "pw", true);
  QN::PagedArray<Orvane::Protocol::ProjectInfo, 8> projects;
  client.GetProjects(projects, true);
  // The list now has four entries for three projects, and the size expected below is 3.
  projects.Push(projects[0]);  // an id that comes twice keeps its first state
  QN::HashTable<QN::UniString, OVC::LoginInfo> states;
  // An entry from before the call. It must be gone afterwards, since the size of 3 leaves no room
  // for it: the function replaces the table's content and does not add to it.
  states.Put("stale", OVC::LoginInfo());
  EXPECT_TRUE(OVC::GetProjectSessionStates(&client, projects, states));

  struct Row {
    const char* id;
    bool joined;
    bool other;
  };
  EXPECT_EQ(states.GetSize(), 3u);
  // Hall has a session, but its computer name is empty, so it does not count as joined. Annex is
  // joined on another computer and Tower on this one.
  for (const Row& row : {Row{"P-ANNEX", true, true}, Row{"P-HALL", false, false}, Row{"P-TOWER", true, false}}) {
    SCOPED_TRACE(row.id);
    ASSERT_TRUE(states.ContainsKey(row.id));
    EXPECT_EQ(states.Get(row.id).joined, row.joined);
    EXPECT_EQ(states.Get(row.id).sessionOnOtherComputer, row.other);
  }
  Orvane::Protocol::SessionInfo session;
  // A null client and a project without a session both give false, so a caller has to look at the
  // return value before using the session.
  EXPECT_FALSE(OVC::GetFirstProjectSession(nullptr, "P-TOWER", session));
  EXPECT_FALSE(OVC::GetFirstProjectSession(&client, "P-NONE", session));
}

}  // namespace
