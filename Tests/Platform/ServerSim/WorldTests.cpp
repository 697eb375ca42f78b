/*
 * Exercises the simulated world through its builder and its public calls. The builder tests check
 * what a chain of calls lays out: modules, ports, users, roles, sessions and backups. The others
 * take a finished world and check how hosts and ports lead to servers, how injected faults decide
 * the outcome of a call, and how calls are recorded. A call goes through in two steps: admitting
 * it records it, and proceeding yields its failure, which converts to false when there is none.
 */
#include <optional>

#include <gtest/gtest.h>

#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/World.hpp>

namespace {

using ServerSim::FailureKind;
using ServerSim::Fault;
using ServerSim::PortRole;
using ServerSim::World;

// The builder is positional: a call applies to the server, user or project opened last. "Tower"
// therefore goes to module 14, the module opened last on srv1, and the names and hosts before
// `Module` belong to srv1 itself.
std::shared_ptr<World> TwoServers() {
  return World::Builder()
      .Server("srv1", 5678)
      .Name("Main Office")
      .Version(14, 2)
      .InternalHost("10.0.0.5")
      .ExternalHost("office.example")
      .Module(13)
      .Module(14)
      .User("anna", "pw")
      .FullName("Anna", "Berg")
      .Administrator()
      .User("ben", "secret")
      .Project("Tower")
      .Member("anna")
      .Server("srv2", 7000)
      .Version(15, 0)
      .Build();
}

TEST(WorldBuilder, LaysOutModulesPortsAndServices) {
  auto world = TwoServers();
  auto srv1 = world->GetServer("srv1");
  ASSERT_TRUE(srv1.has_value());
  ASSERT_EQ(srv1->modules.size(), 2u);
  // Ports follow from the server's port: each further module starts ten higher, management is one
  // above the model port and messaging two above it. For the second module that gives 5678 + 10 =
  // 5688, then 5689 and 5690.
  EXPECT_EQ(srv1->modules[0].version, 13u);
  EXPECT_EQ(srv1->modules[0].GetModelPort(), 5678);
  EXPECT_EQ(srv1->modules[0].GetManagementPort(), 5679);
  EXPECT_EQ(srv1->modules[1].GetModelPort(), 5688);
  EXPECT_EQ(srv1->modules[1].GetServicePort("ManagementService"), 5689);
  EXPECT_EQ(srv1->modules[1].GetServicePort("MessagingService"), 5690);
  EXPECT_EQ(srv1->modules[1].projects.size(), 1u);
  EXPECT_EQ(srv1->users.users[0].number, 1);
  EXPECT_EQ(srv1->users.users[1].number, 2);
  auto srv2 = world->GetServer("srv2");
  // srv2 is built without a `Module` call and still has one.
  ASSERT_EQ(srv2->modules.size(), 1u);
  EXPECT_EQ(srv2->modules[0].version, 15u) << "the implicit module follows the server's version";
}

TEST(WorldBuilder, ASessionTakesTheRoleOfTheMembershipElseTheDefaultRole) {
  // Anna's membership names "Writers", which overrides her default. Ben's names no role, so his
  // session falls back to "Readers". Roles keep the order of their calls: index 0 is "Readers" and
  // index 1 "Writers".
  auto world = World::Builder()
                   .Server("srv1", 5678)
                   .Role("Readers")
                   .Role("Writers")
                   .User("anna", "pw")
                   .DefaultRole("Readers")
                   .User("ben", "secret")
                   .DefaultRole("Readers")
                   .Project("Tower")
                   .Member("anna", "Writers")
                   .Member("ben")
                   .Session("anna", "ANNA-PC")
                   .Session("ben", "BEN-PC")
                   .Build();
  auto srv1 = world->GetServer("srv1");
  ASSERT_EQ(srv1->sessions.size(), 2u);
  EXPECT_EQ(srv1->sessions[0].roleId, srv1->users.roles[1].id);
  EXPECT_EQ(srv1->sessions[1].roleId, srv1->users.roles[0].id);
  EXPECT_NE(srv1->sessions[0].id, srv1->sessions[1].id);
  EXPECT_EQ(srv1->sessions[0].attributes.at("ComputerName"), "ANNA-PC");
}

TEST(WorldBuilder, BackupsAndTheScheduleBelongToTheCurrentProject) {
  // "Annex" is given no id on purpose: its backup has to carry whatever id the builder gave the
  // project. The schedule and the maximum are set before "Annex" is opened and so must stay with
  // "Tower".
  auto world = World::Builder()
                   .Server("srv1", 5678)
                   .Module(13)
                   .Project("Tower")
                   .ProjectId("P-TOWER")
                   .Backup("Nightly", 1, 1000)
                   .BackupSchedule(0, 7200)
                   .MaxBackups(4)
                   .Project("Annex")
                   .Backup("Before move", 2, 2000)
                   .Build();
  std::optional<ServerSim::Server> srv1 = world->GetServer("srv1");
  ASSERT_TRUE(srv1.has_value());
  const ServerSim::Module& module = srv1->modules[0];
  ASSERT_EQ(module.backups.size(), 2u);
  EXPECT_EQ(module.backups[0].projectId, "P-TOWER");
  EXPECT_EQ(module.backups[0].name, "Nightly");
  EXPECT_EQ(module.backups[0].type, 1);
  EXPECT_EQ(module.backups[0].time, 1000);
  EXPECT_EQ(module.backups[1].projectId, module.projects[1].id);
  EXPECT_NE(module.backups[0].id, module.backups[1].id);
  ASSERT_EQ(module.projects[0].backupSchedules.size(), 1u);
  EXPECT_EQ(module.projects[0].backupSchedules[0].repeatInterval, 7200u);
  EXPECT_FALSE(module.projects[0].backupSchedules[0].id.IsEmpty());
  EXPECT_EQ(module.projects[0].maxBackupCounter, 4u);
  EXPECT_TRUE(module.projects[1].backupSchedules.empty());
  // A backup needs a project opened before it. The exception comes from the call itself, as the
  // chain never reaches `Build`.
  EXPECT_THROW(World::Builder().Server("s", 1).Backup("x", 1, 0), QN::PreconditionException);
}

TEST(WorldBuilder, RejectsCallsOutOfOrder) {
  EXPECT_THROW(World::Builder().User("anna", "pw"), QN::PreconditionException);
  EXPECT_THROW(World::Builder().Server("s", 1).Member("nobody"), QN::PreconditionException);
}

TEST(WorldUsers, CredentialsNameAUserOnlyWithTheRightNonEmptyPassword) {
  auto world = World::Builder().Server("srv1", 5678).User("anna", "pw").User("guest", "").Build();
  // A copy of the user store, so the lookups below do not depend on the lifetime of the result it
  // was taken from.
  const ServerSim::UserStore users = world->GetServer("srv1")->users;
  struct Case {
    const char* login;
    const char* password;
    bool named;
  } cases[] = {
      {"anna", "pw", true}, {"ANNA", "pw", true}, {"anna", "PW", false},
      {"anna", "", false},  {"guest", "", false}, {"nobody", "pw", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.login << "/" << c.password);
    EXPECT_EQ(users.FindUserByCredentials(c.login, c.password) != nullptr, c.named);
  }
}

TEST(WorldDirectory, EveryPortAndAliasResolvesToItsServer) {
  auto world = TwoServers();
  struct Case {
    const char* host;
    uint16_t port;
    const char* server;
    int module;
    PortRole role;
  } cases[] = {
      {"srv1", 5678, "srv1", 0, PortRole::Model},         {"SRV1", 5679, "srv1", 0, PortRole::Management},
      {"10.0.0.5", 5690, "srv1", 1, PortRole::Messaging}, {"office.example", 5688, "srv1", 1, PortRole::Model},
      {"srv2", 7001, "srv2", 0, PortRole::Management},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.host << ":" << c.port);
    auto endpoint = world->Resolve(c.host, c.port);
    ASSERT_TRUE(endpoint.has_value());
    EXPECT_EQ(endpoint->server, QN::UniString(c.server));
    EXPECT_EQ(endpoint->moduleIndex, c.module);
    EXPECT_EQ(endpoint->role, c.role);
  }
  // Port 7000 exists, but on srv2: host and port have to fit the same server.
  EXPECT_FALSE(world->Resolve("srv1", 7000).has_value());
  EXPECT_FALSE(world->Resolve("nowhere", 5678).has_value());
}

TEST(WorldDirectory, AnotherDirectoryCanTakeOver) {
  // Answers every host with srv2, so even a name the world has never heard of resolves while this
  // directory is in place.
  struct Everything : ServerSim::Directory {
    std::optional<ServerSim::Endpoint> Resolve(const QN::UniString&, uint16_t port) const override {
      return ServerSim::Endpoint{"srv2", port, 0, PortRole::Model};
    }
  };
  auto world = TwoServers();
  world->SetDirectory(std::make_shared<Everything>());
  EXPECT_EQ(world->Resolve("nowhere", 1)->server, QN::UniString("srv2"));
  // Null brings back the world's own directory, which does not know this host.
  world->SetDirectory(nullptr);
  EXPECT_FALSE(world->Resolve("nowhere", 1).has_value());
}

TEST(WorldFaults, OnCallTwoFailsExactlyTheSecondCall) {
  auto world = TwoServers();
  // The count runs over the calls that match the fault, starting at one.
  world->Inject(Fault::On("srv1", "Connect").OnCall(2).Unreachable());
  EXPECT_FALSE(world->Admit("srv1", "Connect").Proceed());
  EXPECT_EQ(world->Admit("srv1", "Connect").Proceed().kind, FailureKind::Unreachable);
  EXPECT_FALSE(world->Admit("srv1", "Connect").Proceed());
  // The failed call is counted too, since a call is recorded when it is admitted, whatever its
  // outcome.
  EXPECT_EQ(world->CountCalls("srv1", "Connect"), 3u);
}

TEST(WorldFaults, MatchServerOperationAndPrefix) {
  auto world = TwoServers();
  world->Inject(Fault::On("srv1", "UserRepository.*").Always().Fail(FailureKind::InUse));
  // The two strikes are shared by all servers the star matches: srv2 uses the first and srv1 the
  // second, so the next call on srv1 passes.
  world->Inject(Fault::On("*", "GetProjects").Times(2).Refuse(24));
  EXPECT_EQ(world->Admit("srv1", "UserRepository.DeleteUser").Proceed().kind, FailureKind::InUse);
  EXPECT_EQ(world->Admit("srv1", "UserRepository.GetUsers").Proceed().kind, FailureKind::InUse);
  EXPECT_FALSE(world->Admit("srv2", "UserRepository.GetUsers").Proceed());
  EXPECT_EQ(world->Admit("srv2", "GetProjects").Proceed(), (ServerSim::Failure{FailureKind::Refused, 24}));
  EXPECT_EQ(world->Admit("srv1", "GetProjects").Proceed().code, 24);
  EXPECT_FALSE(world->Admit("srv1", "GetProjects").Proceed());
  // Clearing also ends a fault that was set to strike always.
  world->ClearFaults();
  EXPECT_FALSE(world->Admit("srv1", "UserRepository.GetUsers").Proceed());
}

// A delayed call takes its delay in clock time, which the test clock shortens; calls the fault does not meet
// take none.
TEST(WorldFaults, ADelayMakesEachMetCallTakeThatMuchClockTime) {
  QN::TestClock::SetScale(1000);
  auto world = TwoServers();
  // At a scale of 1000 the 60000 ms of clock time pass in about 60 ms of real time.
  world->Inject(Fault::On("srv1", "ProjectExists").Times(2).Delay(60000));
  struct Row {
    const char* name;
    const char* server;
    const char* operation;
    bool delayed;
  };
  // The order matters. The two calls that do not match come first, and had they used up the
  // fault's count, the later rows would miss their delay. The next two use it up, and the last one
  // finds it spent.
  const Row rows[] = {{"another server", "srv2", "ProjectExists", false},
                      {"another operation", "srv1", "Connect", false},
                      {"first met call", "srv1", "ProjectExists", true},
                      {"second met call", "srv1", "ProjectExists", true},
                      {"after the fault is spent", "srv1", "ProjectExists", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int64_t start = QN::Clock::SteadyMillis();
    EXPECT_FALSE(world->Admit(row.server, row.operation).Proceed());
    const int64_t took = QN::Clock::SteadyMillis() - start;
    if (row.delayed) {
      EXPECT_GE(took, 60000);
    } else {
      EXPECT_LT(took, 60000);
    }
  }
  // The scale applies to the whole process, so it is put back for the tests that run afterwards.
  QN::TestClock::Reset();
}

TEST(WorldCalls, RecordArgumentsInOrder) {
  auto world = TwoServers();
  // None of these calls proceeds; admitting them is enough to record them with their arguments.
  world->Admit("srv1", "Authenticate", {"anna"});
  world->Admit("srv2", "Authenticate", {"ben"});
  world->Admit("srv1", "Authenticate", {"ben"});
  auto calls = world->FindCalls("srv1", "Authenticate");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].arguments, std::vector<QN::UniString>{"anna"});
  EXPECT_EQ(calls[1].arguments, std::vector<QN::UniString>{"ben"});
  // The star counts over both servers, while the lookup above left out the call to srv2 and kept
  // the other two in order.
  EXPECT_EQ(world->CountCalls("*", "Authenticate"), 3u);
  world->ClearCalls();
  EXPECT_EQ(world->CountCalls("*", "*"), 0u);
}

TEST(WorldCurrent, ScopedWorldInstallsAndRestores) {
  auto outer = World::Current();
  {
    ServerSim::ScopedWorld scoped(TwoServers());
    EXPECT_EQ(World::Current(), scoped.Get());
  }
  // The inner block has ended, so the scope's destructor has already run. The comparison holds for
  // whatever was current before, including no world at all.
  EXPECT_EQ(World::Current(), outer);
}

}  // namespace
