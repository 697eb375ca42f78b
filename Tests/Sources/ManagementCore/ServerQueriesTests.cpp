/*
 * Drives the server look-ups (group membership, management address, repository login, module
 * lists, port tables and configuration) against simulated servers. Each test builds a world and
 * installs it through ScopedWorld before its first look-up, because the host names used exist only
 * there. The tests compare return values and the lists or tables filled in, and some also inject a
 * fault or count the calls that reached a server. Two conventions run through the expected
 * numbers: a management port is the model port plus one, and a port above 32767 goes in as a
 * negative short.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include <QN/Array.hpp>
#include <QN/HashTable.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/Fault.hpp>
#include <ServerSim/World.hpp>

#include "ManagementCore/ManagementAddress.hpp"
#include "ManagementCore/ServerQueries.hpp"

namespace Orvane::Server::ManagementTool::Core {
namespace {

using Orvane::Protocol::ServerModuleInfo;

// The value is -15536, which has the same 16 bits as 50000, so converting it to an unsigned 16-bit
// number gives 50000 back.
constexpr int16_t kHighPort = static_cast<int16_t>(50000 - 65536);  // 50000 as a `short` carries it

// A role call such as Administrator() applies to the user named just before it, and users belong
// to the server named last. So carl is in neither special group, and anna is declared again under
// "high" for the tests that log in there.
std::shared_ptr<ServerSim::World> OfficeWorld() {
  return ServerSim::World::Builder()
      .Server("srv1", 5678)
      .Version(14, 0)
      .User("anna", "pw-a")
      .Administrator()
      .User("bob", "pw-b")
      .ProjectManager()
      .User("carl", "pw-c")
      .Server("high", 50000)
      .Version(14, 0)
      .User("anna", "pw-a")
      .Administrator()
      .Build();
}

TEST(IsUserInGroupTest, AnswersFromTheUsersGroups) {
  ServerSim::ScopedWorld world(OfficeWorld());
  struct Case {
    const char* user;
    const char* password;
    UserGroupType::Value group;
    bool expected;
  };
  // The rows cover membership, a login without membership, a refused login and an unknown user. In
  // the last row the number 3 is answered false even for an administrator with the right password,
  // so an unexpected group value never grants anything here.
  const Case cases[] = {
      {"anna", "pw-a", UserGroupType::AdministratorGroup, true},
      {"bob", "pw-b", UserGroupType::ProjectManagerGroup, true},
      {"bob", "pw-b", UserGroupType::AdministratorGroup, false},
      {"carl", "pw-c", UserGroupType::ProjectManagerGroup, false},
      {"carl", "pw-c", UserGroupType::AnyUser, true},
      {"anna", "wrong", UserGroupType::AdministratorGroup, false},  // the repository refuses the login
      {"nobody", "pw", UserGroupType::ProjectManagerGroup, false},
      {"anna", "pw-a", static_cast<UserGroupType::Value>(3), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsUserInGroup("srv1", 5678, c.user, c.password, c.group), c.expected) << c.user << " " << c.group;
  }
}

TEST(IsUserInGroupTest, AnyUserNeedsNoServer) {
  ServerSim::ScopedWorld world(OfficeWorld());
  EXPECT_TRUE(IsUserInGroup("nowhere", 1234, "anna", "pw-a", UserGroupType::AnyUser));
  // The wildcards match any server and any operation, so zero calls proves that AnyUser is
  // answered before anything is asked.
  EXPECT_EQ(world->FindCalls("*", "*").size(), 0u);
}

TEST(IsUserInGroupTest, FailsWithoutAManagementPortOrARepository) {
  ServerSim::ScopedWorld world(OfficeWorld());
  EXPECT_FALSE(IsUserInGroup("nowhere", 1234, "anna", "pw-a", UserGroupType::AdministratorGroup));
  // The fault is used up by one call: the look-up below fails on it, and the same look-up repeated
  // right after succeeds.
  world->Inject(ServerSim::Fault::On("srv1", "UserRepository.Connect").Unreachable());
  EXPECT_FALSE(IsUserInGroup("srv1", 5678, "anna", "pw-a", UserGroupType::AdministratorGroup));
  EXPECT_TRUE(IsUserInGroup("srv1", 5678, "anna", "pw-a", UserGroupType::AdministratorGroup));
}

TEST(IsUserInGroupTest, APortAbove32767ReachesTheServerUnchanged) {
  ServerSim::ScopedWorld world(OfficeWorld());
  EXPECT_TRUE(IsUserInGroup("high", kHighPort, "anna", "pw-a", UserGroupType::AdministratorGroup));
  QN::UniString url;
  // PortValue turns -15536 back into 50000, and the address then uses the management port, 50000 +
  // 1 = 50001.
  ASSERT_TRUE(FindManagementUrl("high", PortValue(kHighPort), "anna", "pw-a", url));
  EXPECT_EQ(url.ToUtf8(), "http://high:50001/root/orvanev2");
}

TEST(GetWBEMUserRepositoryTest, LogsInToTheSecondGenerationRepository) {
  ServerSim::ScopedWorld world(OfficeWorld());
  auto repository = GetWBEMUserRepository("srv1", 5678, "anna", "pw-a");
  ASSERT_FALSE(repository.IsNull());
  EXPECT_FALSE(repository->IsClosed());
  EXPECT_TRUE(GetWBEMUserRepository("nowhere", 1234, "anna", "pw-a").IsNull());
}

// Reduces a module list to its ports, so that one comparison checks the number, the order and the
// values of the entries together.
QN::Array<uint16_t> ManagementPortsOf(const QN::PagedArray<ServerModuleInfo, 8>& modules) {
  QN::Array<uint16_t> ports;
  for (const ServerModuleInfo& module : modules) ports.Push(module.GetManagementPort());
  return ports;
}

// Kind 1 declares no modules, so the single entry expected comes from the server's own version 13
// and port 5000. Kind 2 declares its modules itself. Kind 3 names port 7010 to ask instead, which
// is why two configuration calls are counted at the end.
TEST(GetServerModulesTest, ReadsTheModulesOfEachServerKind) {
  ServerSim::ScopedWorld world(ServerSim::World::Builder()
                                   .Server("one", 5000)
                                   .Version(13, 2)
                                   .Kind(1)
                                   .Server("list", 6000)
                                   .Version(14, 0)
                                   .Kind(2)
                                   .Module(13, 6000)
                                   .Module(14, 6010)
                                   .Server("redirect", 7000)
                                   .Version(15, 0)
                                   .Kind(3, 7010)
                                   .Module(14, 7000)
                                   .Module(15, 7010)
                                   .Build());
  QN::PagedArray<ServerModuleInfo, 8> modules;
  ASSERT_TRUE(GetServerModules("one", 5000, modules));
  ASSERT_EQ(modules.GetSize(), 1u);
  EXPECT_EQ(modules[0].GetModuleVersion(), 13u);
  EXPECT_EQ(modules[0].GetManagementPort(), 5001);
  EXPECT_EQ(modules[0].GetModelPort(), 5000);

  ASSERT_TRUE(GetServerModules("list", 6000, modules));  // appended to what the list held
  // 5001 is still there from the server "one"; 6001 and 6011 are the model ports 6000 and 6010
  // plus one.
  EXPECT_EQ(ManagementPortsOf(modules), (QN::Array<uint16_t>{5001, 6001, 6011}));

  // Without this the ports of the first two servers would still stand in front, because a
  // successful read appends.
  modules.Clear();
  ASSERT_TRUE(GetServerModules("redirect", 7000, modules));
  EXPECT_EQ(ManagementPortsOf(modules), (QN::Array<uint16_t>{7001, 7011}));
  EXPECT_EQ(world->CountCalls("redirect", "GetServerConfiguration"), 2u);
}

TEST(GetServerModulesTest, ARedirectThatDoesNotAnswerLeavesTheListAsItWas) {
  ServerSim::ScopedWorld world(ServerSim::World::Builder()
                                   .Server("redirect", 7000)
                                   .Version(15, 0)
                                   .Kind(3, 7010)
                                   .Module(14, 7000)
                                   .Module(15, 7010)
                                   .Build());
  // The first call has to succeed, since it delivers the redirect; only the second call, the one
  // that follows it, fails.
  world->Inject(ServerSim::Fault::On("redirect", "GetServerConfiguration").OnCall(2).Unreachable());
  QN::PagedArray<ServerModuleInfo, 8> modules;
  // A marker entry whose management port is 1. Finding exactly {1} afterwards shows that nothing
  // was added, removed or replaced.
  modules.Push(ServerModuleInfo({13, 0, 0}, {1, 2, 3}));
  EXPECT_FALSE(GetServerModules("redirect", 7000, modules));
  EXPECT_EQ(ManagementPortsOf(modules), (QN::Array<uint16_t>{1}));

  EXPECT_FALSE(GetServerModules("nowhere", 7000, modules));
  EXPECT_EQ(modules.GetSize(), 1u);
}

TEST(GetServerModulesTest, TablesAreKeyedByModuleVersionAndTheLaterModuleWins) {
  ServerSim::ScopedWorld world(ServerSim::World::Builder()
                                   .Server("list", 6000)
                                   .Version(14, 0)
                                   .Kind(2)
                                   .Module(13, 6000)
                                   .Module(14, 6010)
                                   .Module(14, 6020)
                                   .Server("high", 50000)
                                   .Version(14, 0)
                                   .Kind(1)
                                   .Build());
  QN::HashTable<QN::UniString, unsigned short> ports;
  // A stale entry: the size of 2 checked below holds only if the table is replaced and not merely
  // added to.
  ports.Put("99", 1);
  ASSERT_TRUE(GetManagementPorts("list", 6000, ports));
  EXPECT_EQ(ports.GetSize(), 2u);
  EXPECT_EQ(ports.Get("13"), 6001);
  // Two modules have version 14, with model ports 6010 and 6020. The later one takes the key,
  // which gives 6020 + 1 = 6021.
  EXPECT_EQ(ports.Get("14"), 6021);

  QN::HashTable<QN::UniString, ServerModuleInfo> modules;
  ASSERT_TRUE(GetServerModules("list", 6000, modules));
  EXPECT_EQ(modules.Get("14").GetModelPort(), 6020);

  ASSERT_TRUE(GetManagementPorts("high", kHighPort, ports));
  EXPECT_EQ(ports.Get("14"), 50001);

  // On failure the table overloads leave an empty table, unlike the list overload, which keeps the
  // caller's entries.
  EXPECT_FALSE(GetManagementPorts("nowhere", 6000, ports));
  EXPECT_TRUE(ports.IsEmpty());
  EXPECT_FALSE(GetServerModules("nowhere", 6000, modules));
  EXPECT_TRUE(modules.IsEmpty());
}

TEST(GetServerConfigurationTest, ARefusalGivesFalse) {
  ServerSim::ScopedWorld world(OfficeWorld());
  Orvane::Protocol::ServerConfigurationInfo info;
  ASSERT_TRUE(GetServerConfiguration("srv1", 5678, info));
  EXPECT_EQ(info.GetProductVersion().major, 14u);
  // Here the server is reached but refuses the request, a different path from an unreachable host
  // with the same result for the caller.
  world->Inject(ServerSim::Fault::On("srv1", "GetServerConfiguration").Refuse(24));
  EXPECT_FALSE(GetServerConfiguration("srv1", 5678, info));
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::Core
