#include <gtest/gtest.h>

#include <QN/Exceptions.hpp>
#include <ServerSim/Scenario.hpp>

namespace {

using ServerSim::Scenario;

TEST(Scenario, TheSampleHostsScenarioLoads) {
  auto world = Scenario::Load(OVC_DEMO_SCENARIO);
  EXPECT_EQ(world->GetServerKeys(), (std::vector<QN::UniString>{"office-server", "branch-server", "old-server"}));
  auto office = world->GetServer("office-server");
  ASSERT_EQ(office->modules.size(), 2u);
  EXPECT_EQ(office->modules[1].categories.size(), 2u);
  ASSERT_EQ(office->modules[1].projects.size(), 2u);
  const ServerSim::Project& tower = office->modules[1].projects[0];
  EXPECT_EQ(tower.id, QN::UniString("P-TOWER"));
  EXPECT_EQ(tower.members.size(), 2u);
  EXPECT_FALSE(tower.members[1].roleId.IsEmpty());
  EXPECT_EQ(office->sessions.size(), 1u);
  EXPECT_EQ(office->users.roles[1].permissionIds.size(), 2u);
  EXPECT_EQ(world->Read([](const ServerSim::State& s) { return s.machine.knownServers.size(); }), 2u);
  EXPECT_EQ(world->Admit("old-server", "Connect").Proceed().kind, ServerSim::FailureKind::Unreachable);
}

TEST(Scenario, BadDocumentsAreRefusedWithAReason) {
  const char* bad[] = {
      "not json",
      R"({"servers": [{"port": 1}]})",
      R"({"servers": [{"host": "s", "port": 1, "projects": [{"name": "P", "members": [{"login": "nobody"}]}]}]})",
      R"({"servers": [{"host": "s", "port": 1, "projects": [{"name": "P", "module": 99}]}]})",
      R"({"faults": [{"failure": "explode"}]})",
      R"({"servers": [{"host": "s", "port": 70000}]})",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW(Scenario::Parse(text), QN::DataIntegrityException);
  }
  EXPECT_THROW(Scenario::Load("/nonexistent/scenario.json"), QN::IOException);
}

TEST(Scenario, LibrariesCarryTheirItems) {
  auto world = Scenario::Parse(R"({"servers": [{"host": "s", "port": 1,
      "libraries": [{"name": "Objects", "id": "6b29fc40-ca47-1067-b31d-00dd010662da", "lockedBy": "anna",
                     "items": [{"id": "Doors/door.gsm", "content": "door", "properties": {"mime-type": "x/y"},
                                "lockedBy": "bob"}]}]}]})");
  const ServerSim::Server server = *world->GetServer("s");
  ASSERT_EQ(server.libraries.libraries.size(), 1u);
  const ServerSim::Library& library = server.libraries.libraries[0];
  EXPECT_EQ(library.id, QN::UniString("6B29FC40-CA47-1067-B31D-00DD010662DA")) << "one text form of the Guid";
  EXPECT_EQ(library.lockedBy, QN::UniString("anna"));
  ASSERT_EQ(library.items.size(), 1u);
  EXPECT_EQ(library.items[0].bytes, "door");
  EXPECT_EQ(library.items[0].properties.at("mime-type"), QN::UniString("x/y"));
  EXPECT_EQ(library.items[0].lockedBy, QN::UniString("bob"));
  EXPECT_THROW(Scenario::Parse(R"({"servers": [{"host": "s", "port": 1, "libraries": [{"name": "L", "id": "x"}]}]})"),
               QN::DataIntegrityException);
}

TEST(Scenario, FaultsTakeTheirCountsFromTheDocument) {
  auto world = Scenario::Parse(R"({"servers": [{"host": "s", "port": 1}],
      "faults": [{"server": "s", "operation": "GetProjects", "failure": "refused", "code": 24, "onCall": 2}]})");
  EXPECT_FALSE(world->Admit("s", "GetProjects").Proceed());
  EXPECT_EQ(world->Admit("s", "GetProjects").Proceed(), (ServerSim::Failure{ServerSim::FailureKind::Refused, 24}));
  EXPECT_FALSE(world->Admit("s", "GetProjects").Proceed());
}

}  // namespace
