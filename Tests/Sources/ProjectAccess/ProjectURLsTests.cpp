#include <gtest/gtest.h>

#include <string>

#include <IO/Location.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectConnectionProperties.hpp>
#include <QN/Exceptions.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/World.hpp>

#include "ManagementCore/ServerConnectionManager.hpp"
#include "ProjectAccess/ProjectURLs.hpp"

namespace {

TEST(IsOrvaneURLTest, OnlyAProjectOnAServerPortIsAProjectLocation) {
  const struct {
    const char* text;
    bool project;
  } rows[] = {
      {"orvane://anna:c0ded@srv1:5678/Tower", true},
      {"orvane://srv1:50000/Tower", true},
      {"orvane://srv1/Tower", false},               // port 0
      {"orvane://srv1:5678/Tower/Floor 2", false},  // two local names
      {"orvane://srv1:5678", false},                // no project
      {"lan://srv1:5678/Tower", false},             // another scheme
      {"http://srv1:5678/Tower", false},
      {"/home/anna/Tower", false},  // a local path
      {"", false},
      {"orvane://srv1:99999/Tower", false},  // not a legal location
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(OVC::IsOrvaneURL(IO::Location(QN::UniString(row.text))), row.project);
  }
}

TEST(ToUrlTest, GivesTheFileLibrarysURLTextOrTheErrorText) {
  const struct {
    const char* location;
    const char* url;
  } rows[] = {
      {"orvane://anna:c0ded@srv1:5678/Tower", "orvane://anna:c0ded@srv1:5678/Tower"},
      {"orvane://ann%20a@srv1:5678/Haus%20am%20See", "orvane://ann%20a@srv1:5678/Haus%20am%20See"},
      {"/home/anna/Data", "file:///home/anna/Data"},
      {"", ""},
      {"relative/path", "Error in URL conversion"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.location);
    EXPECT_EQ(OVC::ToUrl(IO::Location(QN::UniString(row.location))).ToUtf8(), row.url);
  }
}

TEST(GetClientComputerNameTest, TellsTheMachinesNameOrNothingWhenTheSystemCannot) {
  const struct {
    std::string machine;
    std::string expected;
  } rows[] = {
      {"DESK-7", "DESK-7"},
      {std::string(511, 'N'), std::string(511, 'N')},  // fills the system's buffer
      {std::string(512, 'N'), ""},                     // does not fit it: the system call fails
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.machine.size());
    ServerSim::ScopedWorld world(ServerSim::World::Builder().ComputerName(QN::UniString(row.machine)).Build());
    QN::UniString name("left over");
    OVC::GetClientComputerName(name);
    EXPECT_EQ(name.ToUtf8(), row.expected);
  }
}

TEST(IsValidEmailAddressTest, ChecksTheSyntax) {
  const struct {
    const char* address;
    bool valid;
  } rows[] = {
      {"a@b.cd", true},
      {"anna.berg@mail.example.CH", true},
      {"a?b@c.de", true},  // '?' is printable
      {"a@b.c", false},    // one character after the last '.'
      {"a@bc.d", false},
      {"a@b..cd", false},
      {"@ab.cd", false},
      {"a b@c.de", false},
      {"ab@c.de ", false},
      {"ab@c.d1", false},  // the domain ends in a digit
      {"ab@c.1d", false},
      {"a@b@c.de", false},
      {"ab@cde", false},  // no '.' in the domain
      {"ab@.c.de", false},
      {"ab@c.de.", false},
      {"a@.de", false},
      {"ab(c@d.ef", false},
      {"ab@d;e.fg", false},
      {"ab\\c@d.ef", false},
      {"a\"b@d.ef", false},
      {"abc@", false},
      {"a@bc", false},  // too short
      {"", false},
      {"anna@b\xc3\xbc"
       "ro.ch",
       false},                         // 'ü' is no printable single byte
      {"an\xe4\xb8\xad@b.ch", false},  // a character the code page lacks (it would become '?')
      {"ab@c.d\xc3\xa9", false},       // ends in a letter beyond a-z
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.address);
    EXPECT_EQ(OVC::IsValidEmailAddress(QN::UniString(row.address)), row.valid);
  }
}

TEST(IsValidHostNameTest, AcceptsLettersDigitsHyphensAndDotsOnly) {
  const struct {
    const char* host;
    bool valid;
  } rows[] = {
      {"", true},         {"srv-1.example.COM", true},
      {"10.0.0.1", true}, {"-.-", true},
      {"srv_1", false},   {"srv 1", false},
      {"srv:1", false},   {"s\xe9rv", false},  // 'é' in the code page
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.host);
    EXPECT_EQ(OVC::IsValidHostName(QN::String(row.host)), row.valid);
  }
}

class ManagedObjectConnectionPropertiesTest : public ::testing::Test {
 protected:
  using Keys = Orvane::Server::Management::V1::ManagedObjectConnectionProperties;

  ServerSim::ScopedWorld world_{ServerSim::World::Builder()
                                    .Server("office", 6000)
                                    .Version(14, 0)
                                    .Kind(2)
                                    .Module(13, 6000)
                                    .Module(14, 6010)
                                    .Build()};
  const OVC::Inner::ManagementServer server_{"office", 6000, "anna", "s3cret"};
};

TEST_F(ManagedObjectConnectionPropertiesTest, ReachTheModulesManagementPortWithTheLogin) {
  Orvane::Common::Containers::Properties properties;
  OVC::Inner::SetManagedObjectConnectionProperties(properties, "14", server_);
  EXPECT_EQ(properties.GetProperty(Keys::ConnectionUrl), QN::UniString("http://office:6011/root/orvanev2"));
  EXPECT_EQ(properties.GetProperty(Keys::ConnectionPrincipal), QN::UniString("anna"));
  EXPECT_EQ(properties.GetProperty(Keys::ConnectionCredentials), QN::UniString("s3cret"));
  OVC::Inner::SetManagedObjectConnectionProperties(properties, "13", server_);
  EXPECT_EQ(properties.GetProperty(Keys::ConnectionUrl), QN::UniString("http://office:6001/root/orvanev2"));
}

TEST_F(ManagedObjectConnectionPropertiesTest, ThePublicFormUsesTheConnectionManagersServerAndLogin) {
  auto& manager = Orvane::Server::ManagementTool::Core::ServerConnectionManager::GetInstance();
  manager.SetUserName("bert");
  manager.SetPassword("pw-of-bert");
  manager.SetConnection("office", 6000, Orvane::Server::ManagementTool::Core::ServerConnectionManager::BothConnections);
  Orvane::Common::Containers::Properties properties;
  OVC::SetManagedObjectConnectionProperties(properties, "14");
  EXPECT_EQ(properties.GetProperty(Keys::ConnectionUrl), QN::UniString("http://office:6011/root/orvanev2"));
  EXPECT_EQ(properties.GetProperty(Keys::ConnectionPrincipal), QN::UniString("bert"));
  EXPECT_EQ(properties.GetProperty(Keys::ConnectionCredentials), QN::UniString("pw-of-bert"));
}

TEST_F(ManagedObjectConnectionPropertiesTest, AVersionTheServerDoesNotReportIsRefusedByName) {
  const struct {
    const char* version;
    OVC::Inner::ManagementServer server;
  } rows[] = {
      {"15", {"office", 6000, "anna", "s3cret"}},
      {"", {"office", 6000, "anna", "s3cret"}},
      {"14", {"nowhere", 6000, "anna", "s3cret"}},  // cannot be asked
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.version);
    Orvane::Common::Containers::Properties properties;
    properties.SetProperty(Keys::ConnectionUrl, "before");
    try {
      OVC::Inner::SetManagedObjectConnectionProperties(properties, row.version, row.server);
      ADD_FAILURE() << "no exception";
    } catch (const QN::IllegalArgumentException& e) {
      EXPECT_EQ(e.GetMessage().ToUtf8(), std::string("Invalid versionString value \"") + row.version + "\"");
    }
    EXPECT_EQ(properties.GetProperty(Keys::ConnectionUrl), QN::UniString("before"));
    EXPECT_TRUE(properties.GetProperty(Keys::ConnectionPrincipal).IsEmpty());
  }
}

}  // namespace
