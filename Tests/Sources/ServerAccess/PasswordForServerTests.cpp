#include <gtest/gtest.h>

#include <string>

#include <ServerSim/Builder.hpp>
#include <ServerSim/World.hpp>

#include "OrvaneInfoTestSupport.hpp"
#include "ServerAccess/OrvaneInfo.hpp"
#include "ServerAccess/PasswordForServer.hpp"

namespace {

using Orvane::Server::ManagementTool::GUI::OrvaneInfo;
using Orvane::Server::ManagementTool::GUI::PasswordForServer;
using Orvane::Server::ManagementTool::GUI::PasswordSource;

class PasswordForServerTest : public SettingsTest::OrvaneInfoTest {};

// A login nobody typed sends a server nobody vouched for only the password remembered for that very server:
// its whole host name in any letter case, or a name of the same address; never the password of a server that
// merely shares its short name, nor the default password; a name that only Unicode case folding makes equal
// is another server's. Where a person picks the server, short names match
// and the default password is the fallback.
TEST_F(PasswordForServerTest, AServerNobodyVouchedForGetsOnlyThePasswordRememberedForItself) {
  const ServerSim::ScopedWorld world(ServerSim::World::Builder()
                                         .Server("srv1.corp.example", 5678)
                                         .InternalHost("10.1.2.3")
                                         .InternalHost("fd00::5")
                                         .User("anna", "corp-pw")
                                         .Server("kdc.corp.example", 5678)
                                         .User("anna", "kdc-pw")
                                         .Server("srv1.attacker.example", 5678)
                                         .User("anna", "corp-pw")
                                         .Server("srv1.rogue", 5678)
                                         .User("anna", "corp-pw")
                                         .Build());
  OrvaneInfo settings;
  settings.AddUser("anna", "corp-pw", "srv1.corp.example");
  settings.AddUser("anna", "kdc-pw", "kdc.corp.example");
  settings.SetUserDefaultPassword("anna", "default-pw");
  const struct {
    const char* host;
    PasswordSource source;
    const char* expected;
  } cases[] = {
      {"srv1.corp.example", PasswordSource::RememberedForServerOnly, "corp-pw"},
      {"SRV1.Corp.Example", PasswordSource::RememberedForServerOnly, "corp-pw"},
      {"10.1.2.3", PasswordSource::RememberedForServerOnly, "corp-pw"},  // the same server's address
      {"srv1.corp.example.", PasswordSource::RememberedForServerOnly, "corp-pw"},
      {"FD00:0:0:0:0:0:0:5", PasswordSource::RememberedForServerOnly, "corp-pw"},
      // Names that are others, equal only under Unicode case folding: U+017F for "s", the Kelvin sign for "K".
      {"\u017Frv1.corp.example", PasswordSource::RememberedForServerOnly, ""},
      {"\u017FRV1.CORP.EXAMPLE", PasswordSource::RememberedForServerOnly, ""},
      {"\u212Adc.corp.example", PasswordSource::RememberedForServerOnly, ""},
      {"\u017Frv1.corp.example", PasswordSource::RememberedOrDefault, "default-pw"},
      {"\u212Adc.corp.example", PasswordSource::RememberedOrDefault, "default-pw"},
      {"srv1.attacker.example", PasswordSource::RememberedForServerOnly, ""},
      {"srv1.rogue", PasswordSource::RememberedForServerOnly, ""},
      {"srv1", PasswordSource::RememberedForServerOnly, ""},
      {"other", PasswordSource::RememberedForServerOnly, ""},
      {"srv1.rogue", PasswordSource::RememberedOrDefault, "corp-pw"},
      {"other", PasswordSource::RememberedOrDefault, "default-pw"},
  };
  for (const auto& c : cases) {
    const bool vouched = c.source == PasswordSource::RememberedOrDefault;
    SCOPED_TRACE(std::string(c.host) + (vouched ? ", picked" : ", found"));
    EXPECT_EQ(PasswordForServer(settings, "anna", c.host, c.source).ToUtf8(), c.expected);
  }
  EXPECT_TRUE(
      PasswordForServer(settings, "bert", "srv1.corp.example", PasswordSource::RememberedForServerOnly).IsEmpty());
}

}  // namespace
