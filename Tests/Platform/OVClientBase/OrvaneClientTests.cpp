/*
 * Runs the client base against a simulated world of two servers, covering login, service ports,
 * the connection cache, host validation and version texts. The world answers the clients'
 * requests, counts them and can be told to fail a named call on a named server. The validator and
 * the port cache are reached through GetInstance, but the connection cache's content belongs to
 * the current world, so a test starts from what the fixture's builder registered. Tests that need
 * srv2 in that cache have to add it first.
 */
#include <gtest/gtest.h>

#include <Communication/CommunicationException.hpp>
#include <Communication/ResponseContentException.hpp>
#include <OVCB/ConnectionValidator.hpp>
#include <OVCB/Exceptions.hpp>
#include <OVCB/Locations.hpp>
#include <OVCB/OrvaneClient.hpp>
#include <OVCB/ServicePortCache.hpp>
#include <OVCB/Versions.hpp>
#include <ServerSim/Builder.hpp>

namespace {

class ClientBaseTest : public ::testing::Test {
 protected:
  // srv1 runs version 14.2, which the client accepts, and has an internal and an external address
  // to test aliases. srv2 runs 15.0, which a checked login refuses. Only srv1 is registered as
  // known, so lookups of srv2 show how the cache treats a server it has not met.
  ClientBaseTest()
      : world_(ServerSim::World::Builder()
                   .Server("srv1", 5678)
                   .Name("Main Office")
                   .Version(14, 2)
                   .InternalHost("10.0.0.5")
                   .ExternalHost("office.example")
                   .Module(13)
                   .Module(14)
                   .User("anna", "pw")
                   .Server("srv2", 7000)
                   .Name("Branch")
                   .Version(15, 0)
                   .User("anna", "pw")
                   .Known("srv1", 2)
                   .Build()) {}

  ServerSim::ScopedWorld world_;
};

TEST_F(ClientBaseTest, AuthenticateChecksTheVersionUnlessAskedNotTo) {
  OVCB::OrvaneClient same("srv1", 5678, true);
  EXPECT_FALSE(same.IsAuthenticated());
  same.Authenticate("anna", "pw");
  EXPECT_TRUE(same.IsAuthenticated());

  // The client is 14.0 and this server 15.0, so the right password is not enough. srv1 at 14.2
  // passes the same check, so a higher minor version is tolerated.
  OVCB::OrvaneClient newer("srv2", 7000, true);
  EXPECT_THROW(newer.Authenticate("anna", "pw"), OVCB::IncopatibleServerVersionException);
  // A login refused for its version leaves the client unauthenticated, and the same object can
  // then log in without the check.
  EXPECT_FALSE(newer.IsAuthenticated());
  newer.AuthenticateWithoutVersionCheck("anna", "pw");
  EXPECT_TRUE(newer.IsAuthenticated());
  // A wrong password is reported by another exception type than a wrong version, so callers can
  // tell the two apart.
  EXPECT_THROW(OVCB::OrvaneClient("srv1", 5678, true).Authenticate("anna", "no"),
               Communication::ResponseContentException);
}

TEST_F(ClientBaseTest, InjectedFailuresBecomeTheClientBasesExceptions) {
  world_->Inject(ServerSim::Fault::On("srv1", "Authenticate").IncompatibleVersion());
  EXPECT_THROW(OVCB::OrvaneClient("srv1", 5678, true).Authenticate("anna", "pw"),
               OVCB::IncopatibleServerVersionException);
  world_->Inject(ServerSim::Fault::On("srv1", "GetProjects").ForcedOffline());
  OVCB::OrvaneClient client("srv1", 5678, "anna", "pw", true);
  QN::PagedArray<Orvane::Protocol::ProjectInfo, 8> projects;
  EXPECT_THROW(client.GetProjects(projects, false), OVCB::ForcedOfflineStateException);
  world_->Inject(ServerSim::Fault::On("srv1", "Connect").Unreachable());
  // No call follows the construction, so it is the constructor itself that connects and throws.
  EXPECT_THROW(OVCB::OrvaneClient("srv1", 5678, true), Communication::CommunicationException);
}

TEST_F(ClientBaseTest, ServicePortsAreAskedOnceThenCached) {
  auto& cache = OVCB::ServicePortCache::GetInstance();
  EXPECT_EQ(cache.GetServicePortRefreshCacheIfUnsucceded("srv1", 5688, "anna", "pw", 0), 5689);
  EXPECT_EQ(cache.GetServicePort("srv1", 5678, "anna", "pw", OVCB::ServicePortCache::MessagingService), 5680);
  // Taken after the first lookups have filled the cache. An unchanged count after the next lookup
  // shows that no request was sent, and the upper-case host shows that the cache ignores case in
  // host names.
  uint32_t asked = world_->CountCalls("srv1", "GetServicePortList");
  EXPECT_EQ(cache.GetServicePortRefreshCacheIfUnsucceded("SRV1", 5688, "anna", "pw", 0), 5689);
  EXPECT_EQ(world_->CountCalls("srv1", "GetServicePortList"), asked) << "answered from the cache";
  EXPECT_EQ(cache.GetServicePort("srv1", 5688, "anna", "wrong", OVCB::ServicePortCache::DiscoveryService), 0)
      << "a refused login finds no port";
  // Zero stands for no port found, for an unknown host as for a refused login; neither throws.
  EXPECT_EQ(cache.GetServicePortRefreshCacheIfUnsucceded("nowhere", 5688, "anna", "pw", 0), 0);
}

TEST_F(ClientBaseTest, ConnectionCacheKnowsServersByIdNameAndAlias) {
  auto& validator = OVCB::ConnectionValidator::GetInstance();
  EXPECT_EQ(validator.GetServerNameForHost("office.example"), QN::UniString("Main Office"));
  EXPECT_EQ(validator.GetServerIdForHost("SRV1"), QN::UniString("SRV-SRV1"));
  EXPECT_TRUE(validator.GetServerNameForHost("srv2").IsEmpty()) << "not cached yet";
  EXPECT_EQ(validator.GetInternalHostForHost("srv1"), QN::UniString("10.0.0.5"));
  EXPECT_EQ(validator.GetExternalHostForHost("10.0.0.5"), QN::UniString("office.example"));
  // Two different addresses count as equal because the cache knows both as srv1's.
  EXPECT_TRUE(validator.CheckAddressesEqual("office.example", "10.0.0.5", true));
  EXPECT_FALSE(validator.CheckAddressesEqual("srv1", "srv2", true));

  // Given without an id or a name. The checks below find SRV-SRV2 and Branch, so the validator
  // takes these from the server when the connection is registered.
  OVCB::ServerConnectionInfo manual("srv2", 7000, "", "", 1500, OVCB::ServerConnectionInfo::EnteredByHand);
  validator.SetWorkingConnectionForServer(manual, false);
  auto byHand = validator.GetServerListForCategory(OVCB::ServerConnectionInfo::EnteredByHand);
  ASSERT_EQ(byHand.GetSize(), 1u);
  EXPECT_EQ(byHand[0], QN::UniString("SRV-SRV2"));
  EXPECT_EQ(validator.GetServerNameForHost("srv2"), QN::UniString("Branch"));
  EXPECT_EQ(validator.GetServerList().GetSize(), 2u);

  // Only the id is given; host and port are empty on the way in and are filled from the cached
  // connection when the lookup succeeds.
  OVCB::ServerConnectionInfo wanted("", 0, "SRV-SRV2", "", 1500, OVCB::ServerConnectionInfo::Found);
  EXPECT_TRUE(validator.GetWorkingConnectionForServer(wanted, false, 0, false));
  EXPECT_EQ(wanted.GetHost(), QN::UniString("srv2"));
  EXPECT_EQ(wanted.GetPort(), 7000);
  // The same server asked for as 14.2 while it runs 15.0: the lookup fails and leaves the host
  // empty, so the result must be checked before the host is used.
  OVCB::ServerConnectionInfo wrongVersion("", 0, "SRV-SRV2", "", 1402, OVCB::ServerConnectionInfo::Found);
  EXPECT_FALSE(validator.GetWorkingConnectionForServer(wrongVersion, false, 0, false));
  EXPECT_TRUE(wrongVersion.GetHost().IsEmpty());

  // The id is matched without regard to case, so this removes SRV-SRV2 and leaves srv1 alone in
  // the list.
  validator.RemoveServerWithId("srv-srv2");
  EXPECT_EQ(validator.GetServerList().GetSize(), 1u);
  validator.SetLastSelectedServer("SRV-SRV1");
  EXPECT_EQ(validator.GetLastSelectedServer(), QN::UniString("SRV-SRV1"));
}

// srv1 is known at module 13's port; a client of version 14.2 works with module 14, one asking for no
// version takes the connection as the cache registered it.
TEST_F(ClientBaseTest, AWorkingConnectionOfAVersionGoesToTheModuleOfThatVersion) {
  auto& validator = OVCB::ConnectionValidator::GetInstance();
  struct Case {
    // Major version times 100 plus minor, so 14.2 is 1402; 0 asks for no particular version.
    uint32_t version;
    uint16_t port;
  };
  for (const Case& c : {Case{1402, 5688}, Case{0, 5678}}) {
    SCOPED_TRACE(c.version);
    OVCB::ServerConnectionInfo info("", 0, "SRV-SRV1", "", c.version, OVCB::ServerConnectionInfo::Found);
    ASSERT_TRUE(validator.GetWorkingConnectionForServer(info, false, 0, false));
    EXPECT_EQ(info.GetHost(), QN::UniString("srv1"));
    EXPECT_EQ(info.GetPort(), c.port);
  }
}

TEST_F(ClientBaseTest, AFreshWorldHasAFreshCache) {
  OVCB::ConnectionValidator::GetInstance().SetLastSelectedServer("SRV-SRV1");
  // Created while the fixture's world still exists, and from here on the validator answers for
  // this one. Its builder registers no known server, so the list must be empty as well as the last
  // selection.
  ServerSim::ScopedWorld other(ServerSim::World::Builder().Server("x", 1).Build());
  EXPECT_TRUE(OVCB::ConnectionValidator::GetInstance().GetLastSelectedServer().IsEmpty());
  EXPECT_TRUE(OVCB::ConnectionValidator::GetInstance().GetServerList().IsEmpty());
}

TEST_F(ClientBaseTest, ValidatedHostsComeFromTheCache) {
  uint16_t port = 1;
  // The port is passed in and out: the display name resolves to the host srv1, and the placeholder
  // 1 is replaced by the cached 5678.
  EXPECT_EQ(OVCB::OrvaneClient::GetValidatedHost("Main Office", port, false, false), QN::UniString("srv1"));
  EXPECT_EQ(port, 5678);
  port = 7000;
  // srv2 is not in the cache at this point, and both host and port come back as they were given.
  EXPECT_EQ(OVCB::OrvaneClient::GetValidatedHost("srv2", port, false, false), QN::UniString("srv2"));
  EXPECT_EQ(port, 7000);
  // The escaped space has to be decoded before the server name can match Main Office in the cache.
  IO::Location location(QN::UniString("orvane://anna@Main%20Office:5678/Tower"));
  EXPECT_EQ(OVCB::GetValidatedServerName(location), QN::UniString("srv1"));
  EXPECT_EQ(OVCB::GetProjectName(location), QN::UniString("Tower"));
  // Changes the project and then the server; the checks below show that neither setter disturbs
  // the other's part.
  OVCB::SetProjectName(location, "Annex");
  OVCB::SetServerName(location, "srv2");
  EXPECT_EQ(OVCB::GetServerName(location), QN::UniString("srv2"));
  EXPECT_EQ(OVCB::GetProjectName(location), QN::UniString("Annex"));
  EXPECT_EQ(location.GetLocalLength(), 1u);
}

TEST_F(ClientBaseTest, TheSecondValidationFlagKeepsThePort) {
  uint16_t port = 1;
  // With both flags false the same call turns port 1 into 5678; here the host is still resolved
  // but the caller's port stays.
  EXPECT_EQ(OVCB::OrvaneClient::GetValidatedHost("Main Office", port, /*flag1=*/false, /*flag2=*/true),
            QN::UniString("srv1"));
  EXPECT_EQ(port, 1);
}

TEST_F(ClientBaseTest, VersionTexts) {
  EXPECT_EQ(OVCB::GetClientVersionString(), QN::UniString("14.0"));
  EXPECT_EQ(OVCB::GetServerVersionString("srv1", 5678), QN::UniString("14.2"));
  EXPECT_EQ(OVCB::GetServerVersionString("srv2", 7000), QN::UniString("15.0"));
  // A server that cannot be reached gives an empty text instead of an exception, so callers have
  // to expect one.
  EXPECT_TRUE(OVCB::GetServerVersionString("nowhere", 1).IsEmpty());
}

}  // namespace
