#pragma once

#include <IO/Location.hpp>
#include <OVCB/Locations.hpp>
#include <OVCB/PasswordCoding.hpp>

namespace OVCTest {

// A project location of server "srv1" on port 5678 for `user` with password "pw".
inline IO::Location ProjectLocation(const char* user, const char* project) {
  IO::Location location;
  location.SetScheme("orvane");
  location.SetUserName(user);
  location.SetPassword(OVCB::CodePassword("pw"));
  location.SetPort(5678);
  OVCB::SetServerName(location, "srv1");
  OVCB::SetProjectName(location, project);
  return location;
}

}  // namespace OVCTest
