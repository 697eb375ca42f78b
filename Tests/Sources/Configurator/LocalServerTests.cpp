/*
 * Checks how the configurator finds a server on its own machine: its state, from 0 (no usable
 * registration) through 1 (not configured) and 2 (a service not running) to 3 (its services run),
 * and the port of its model service. A test writes a registration, an installation folder and, for
 * the state, a simulated machine with daemons. The functions under test are handed none of these
 * and read process-wide settings instead, so the fixture sets them up and puts them back around
 * each test.
 */
#include <string>

#include <gtest/gtest.h>

#include <QN/NamedSemaphore.hpp>
#include <QNPref/Key.hpp>
#include <QNPref/Store.hpp>
#include <SU/ProductVersionInfo.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/World.hpp>

#include "ConfigTestFolder.hpp"
#include "Configurator/LocalServer.hpp"

namespace {

using Orvane::Server::ManagementTool::Core::GetLocalServerModelPort;
using Orvane::Server::ManagementTool::Core::GetLocalServerState;

// The registered version number sits directly under this key; folder, services and the configured
// mark sit in a subkey per version, such as "...\1720".
const QN::UniString kServerKey(u"SOFTWARE\\Brassvane\\Velmo Server");

// The machine-wide registration of a local server, in memory.
class Registry {
 public:
  Registry() { QNPref::Store::GetInstance().UseMemory(); }
  ~Registry() {
    // The store is a singleton, so the open failure one test switches on would otherwise reach the
    // tests after it.
    QNPref::Store::GetInstance().SetOpenFailure(false);
    QNPref::Store::GetInstance().UseMemory();
  }

  void MasterVersion(int64_t version) const {
    QNPref::Key* key = QNPref::OpenRootKey(QNPref::kMachineDomain, kServerKey, true);
    QNPref::SetLongValue(*key, "Master Module Version", version);
    QNPref::CloseRootKey(key);
  }
  void Text(const char* version, const char* name, const QN::UniString& value) const {
    QNPref::Key* key = QNPref::OpenRootKey(QNPref::kMachineDomain, kServerKey + QN::UniString("\\") + version, true);
    QNPref::SetStringValue(*key, name, value);
    QNPref::CloseRootKey(key);
  }
};

class LocalServerTest : public ::testing::Test {
 protected:
  LocalServerTest() {
    QN::NamedSemaphore::SetFolder(folder_.Path() / "locks");
    // Version 17.2 matches the registration 1720 that the tests use unless they set another.
    SU::ProductVersionInfo::SetVersionForTesting(17, 2);
  }
  ~LocalServerTest() override {
    QN::NamedSemaphore::SetFolder({});
    SU::ProductVersionInfo::ResetForTesting();
  }

  // An installation folder whose configuration file gives the model service port `port`.
  QN::UniString Installation(const char* name, const std::string& port) const {
    // Accepts folders that already exist, so a test can call this again under one name to give the
    // same installation another port.
    std::filesystem::create_directories(folder_.Path() / name / "Config");
    folder_.Write((std::string(name) + "/Config/OrvaneServer.config.xml").c_str(),
                  "<OrvaneServer><Services><ModelService port=\"" + port + "\"/></Services></OrvaneServer>");
    return QN::UniString((folder_.Path() / name).string());
  }

  // A configured server of `version` whose three services are `monitor`, `management` and `messaging`.
  void Configured(const char* version) const {
    // Fills only the version's own subkey; the state also depends on MasterVersion, which the
    // caller writes.
    registry_.Text(version, "Velmo Server Folder Path", Installation("server", "1720"));
    registry_.Text(version, "Configured", "yes");
    registry_.Text(version, "Monitor Service", "monitor");
    registry_.Text(version, "Management Service", "management");
    registry_.Text(version, "Messaging Service", "messaging");
  }

  // Declared first and so destroyed last; the destructor's body resets the semaphore folder while
  // this one still exists.
  ConfiguratorTest::Folder folder_;
  Registry registry_;
};

TEST_F(LocalServerTest, StateFollowsRegistrationConfigurationAndServices) {
  // Monitor and management run in each of these machines, so messaging alone decides between 3 and
  // 2. Without `installed` the daemon is absent altogether and `messagingRuns` has no effect.
  auto machine = [](bool messagingRuns, bool installed) {
    ServerSim::World::Builder builder;
    builder.RunningDaemon("monitor").RunningDaemon("management");
    if (installed) messagingRuns ? builder.RunningDaemon("messaging") : builder.StoppedDaemon("messaging");
    return builder.Build();
  };
  IO::Location folder;
  EXPECT_EQ(GetLocalServerState(&folder), 0);  // nothing registered
  EXPECT_TRUE(folder.IsEmpty());

  registry_.MasterVersion(1720);
  registry_.Text("1720", "Velmo Server Folder Path", Installation("server", "1720"));
  EXPECT_EQ(GetLocalServerState(&folder), 1);  // not configured
  EXPECT_EQ(IO::LocationToPath(folder), QN::UniString((folder_.Path() / "server").string()));

  Configured("1720");
  {
    ServerSim::ScopedWorld world(machine(true, true));
    EXPECT_EQ(GetLocalServerState(), 3);
  }
  {
    ServerSim::ScopedWorld world(machine(false, true));
    EXPECT_EQ(GetLocalServerState(), 2);
  }
  {
    ServerSim::ScopedWorld world(machine(false, false));  // a service that is not installed
    EXPECT_EQ(GetLocalServerState(), 2);
  }
  // The registration is still complete here; a store that cannot be opened counts as no
  // registration, not as an error.
  QNPref::Store::GetInstance().SetOpenFailure(true);
  EXPECT_EQ(GetLocalServerState(), 0);
}

// The product's version becomes major * 100 + minor * 10 before the comparison, and a server below
// it gives 0: 17.9 is 1790, which 1800 reaches, while 18.0 is 1800, which 1790 does not.
TEST_F(LocalServerTest, ComparesTheRegisteredVersionWithTheProductsInTheConfiguratorNumbering) {
  ServerSim::ScopedWorld world(ServerSim::World::Builder()
                                   .RunningDaemon("monitor")
                                   .RunningDaemon("management")
                                   .RunningDaemon("messaging")
                                   .Build());
  const struct {
    int64_t registered;
    uint32_t major;
    uint32_t minor;
    int state;
  } cases[] = {
      {1720, 17, 2, 3},  // the same version
      {1730, 17, 2, 3},  // a newer server
      {1710, 17, 2, 0},  // an older server, though 1710 is above 17 * 100 + 2
      {1800, 17, 9, 3}, {1790, 18, 0, 0},
  };
  for (const auto& c : cases) {
    // Subkeys of earlier rows stay in the store; this number selects the one that counts.
    registry_.MasterVersion(c.registered);
    Configured(std::to_string(c.registered).c_str());
    SU::ProductVersionInfo::SetVersionForTesting(c.major, c.minor);
    EXPECT_EQ(GetLocalServerState(), c.state) << c.registered << " against " << c.major << "." << c.minor;
  }
}

TEST_F(LocalServerTest, ModelPortComesFromTheConfigurationOfTheVersionsFolder) {
  EXPECT_EQ(GetLocalServerModelPort(1720), 0);  // nothing registered
  registry_.MasterVersion(1800);
  // Each version gets its own folder and port, so the result shows which configuration was read.
  registry_.Text("1720", "Velmo Server Folder Path", Installation("v1720", "5678"));
  registry_.Text("1800", "Velmo Server Folder Path", Installation("v1800", "6000"));
  EXPECT_EQ(GetLocalServerModelPort(1720), 5678);  // the version given, not the registered one
  EXPECT_EQ(GetLocalServerModelPort(0), 6000);     // the registered version
  EXPECT_EQ(GetLocalServerModelPort(1900), 0);     // no such version
  EXPECT_EQ(folder_.Read("v1720/Config/OrvaneServer.config.xml"),
            "<OrvaneServer><Services><ModelService port=\"5678\"/></Services></OrvaneServer>");

  registry_.MasterVersion(1200);
  EXPECT_EQ(GetLocalServerModelPort(0), 0);  // too old a registration
}

TEST_F(LocalServerTest, ModelPortTextsThatAreNotPortsGiveZero) {
  // Leading blanks and trailing letters are tolerated; a text without a number, or a number
  // outside 16 bits, gives 0.
  const struct {
    const char* text;
    int port;
  } cases[] = {{"1720abc", 1720}, {" 42", 42}, {"abc", 0}, {"", 0}, {"-1", 0}, {"70000", 0}, {"50000", 50000}};
  registry_.MasterVersion(1720);
  for (const auto& c : cases) {
    registry_.Text("1720", "Velmo Server Folder Path", Installation("server", c.text));
    // The cast lets 50000 compare equal even if it comes back as a negative 16-bit value.
    // Unrejected texts would still show: 70000 as 4464, -1 as 65535.
    EXPECT_EQ(static_cast<uint16_t>(GetLocalServerModelPort(1720)), c.port) << c.text;
  }
  registry_.Text("1720", "Velmo Server Folder Path", QN::UniString((folder_.Path() / "missing").string()));
  EXPECT_EQ(GetLocalServerModelPort(1720), 0);
}

}  // namespace
