/*
 * Gives the management tests a simulated server and the property sets needed to log in to it. The
 * constructor builds the world, and the two static helpers fill in address, user and password for
 * a chosen port. Derived tests pick the module by that port and inspect or change the world
 * through world_.
 */
#pragma once

#include <gtest/gtest.h>

#include <Orvane/Server/Management/V1/ProjectRepositoryProperties.hpp>
#include <Orvane/Server/Management/V1/UserRepositoryProperties.hpp>
#include <ServerSim/Builder.hpp>

// A server "srv1" with modules 13 (model port 5678, management 5679) and 14 (5688, 5689), the
// administrator anna and the user ben, a role and a project on each module.
class ManagementFixture : public ::testing::Test {
 protected:
  // The order of the builder calls matters: what follows a Module call belongs to that module. Old
  // Tower thus lands in the first module and Tower in the second, and tests rely on these
  // positions when they index modules and projects.
  ManagementFixture()
      : world_(ServerSim::World::Builder()
                   .Server("srv1", 5678)
                   .Module(13)
                   .Project("Old Tower")
                   .Module(14)
                   .Category("Housing")
                   .Permission("P-READ", "Read")
                   .Permission("P-WRITE", "Write")
                   .Role("Readers", {"P-READ"})
                   .User("anna", "pw")
                   .Administrator()
                   .User("ben", "secret")
                   .DefaultRole("Readers")
                   .Project("Tower")
                   .ProjectVersion("27.1")
                   .Member("ben", "Readers")
                   .Build()) {}

  // User and password are parameters so that a test can also try a login that must fail.
  static Orvane::Server::Management::V1::UserRepositoryProperties UserProperties(uint16_t port, const char* user,
                                                                                 const char* password) {
    using Keys = Orvane::Server::Management::V1::UserRepositoryProperties;
    Keys properties;
    properties.SetProperty(Keys::UserRepositoryUrl, QN::UniString::Printf("http://srv1:%d/root/orvanev2", port));
    properties.SetProperty(Keys::UserRepositoryPrincipal, user);
    properties.SetProperty(Keys::UserRepositoryCredentials, password);
    return properties;
  }

  // Logs in as anna, the administrator.
  static Orvane::Server::Management::V1::ProjectRepositoryProperties ProjectProperties(uint16_t port) {
    using Keys = Orvane::Server::Management::V1::ProjectRepositoryProperties;
    Keys properties;
    properties.SetProperty(Keys::ProjectRepositoryUrl, QN::UniString::Printf("http://srv1:%d/root/orvanev2", port));
    properties.SetProperty(Keys::ProjectRepositoryPrincipal, "anna");
    properties.SetProperty(Keys::ProjectRepositoryCredentials, "pw");
    return properties;
  }

  // GoogleTest constructs the fixture anew for each test, so changes to the world don't carry over
  // to the next one.
  ServerSim::ScopedWorld world_;
};
