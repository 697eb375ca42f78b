#pragma once

#include <cstdint>

#include <IO/Location.hpp>
#include <QN/UniString.hpp>

namespace OVC::Inner {

// One project connection in plain form, split from a project location and written back to one:
//   orvane://<user>:<coded password>@<server>:<port>/<project>
// The password is plain here and coded (OVCB::CodePassword, the per-user key of the client base) only
// inside a location. `locked` marks a row of the open dialog's project list and never passes through a
// location. Splitting a location that ToLocation wrote gives back the five connection fields unchanged.
//
// Thread rules: one thread at a time (a value type).
struct ProjectConnectionInfo {
  QN::UniString serverName;
  uint16_t port = 0;
  QN::UniString projectName;
  QN::UniString userName;
  QN::UniString password;
  bool locked = false;

  ProjectConnectionInfo() = default;
  // Takes user, password (decoded), port, server and project name from a project location; `locked` false.
  explicit ProjectConnectionInfo(const IO::Location& location);

  void Clear();
  // Writes scheme "orvane", user, coded password, port, server and project into `location` (other parts
  // keep their values) and returns it.
  IO::Location& ToLocation(IO::Location& location) const;

  QN::UniString GetServerName() const { return serverName; }
  QN::UniString GetProjectName() const { return projectName; }
  QN::UniString GetUserName() const { return userName; }
  QN::UniString GetPassword() const { return password; }
};

}  // namespace OVC::Inner
