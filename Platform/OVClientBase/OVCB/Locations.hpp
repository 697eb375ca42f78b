#pragma once

#include <IO/Location.hpp>
#include <QN/UniString.hpp>

// The parts of a project location ("orvane://user:coded@server:port/Project") the client base reads and
// writes.
namespace OVCB {

QN::UniString GetServerName(const IO::Location& location);
void SetServerName(IO::Location& location, const QN::UniString& host);
// The location's one local name, the project's; empty when it has none.
QN::UniString GetProjectName(const IO::Location& location);
// Makes `name` the location's only local name.
void SetProjectName(IO::Location& location, const QN::UniString& name);
// The server part of the location as OrvaneClient::GetValidatedHost gives it.
QN::UniString GetValidatedServerName(const IO::Location& location);

}  // namespace OVCB
