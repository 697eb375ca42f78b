#pragma once

#include <IO/Location.hpp>
#include <QN/UniString.hpp>

// The parts of a project location ("orvane://user:coded@server:port/Project") the client base reads and
// writes.
namespace OVCB {

QN::UniString GetServerName(const IO::Location& location);
void SetServerName(IO::Location& location, const QN::UniString& host);
// The project name is the location's one local name. A name no local name can hold ("a/b", "..", a lone
// surrogate) is written escaped: '%', '/', the zero character and unpaired surrogates as "%2F" or "%uD800",
// a name of dots as "%2E" each; so is a legal name that would read as such an escaped name ("%2F"). Every
// other name is written as it is, so a location stored before reads the same.

// The location's project name, unescaped; empty when it has no local name.
QN::UniString GetProjectName(const IO::Location& location);
// Makes `name` (escaped as above) the location's only local name; an empty name leaves it none.
void SetProjectName(IO::Location& location, const QN::UniString& name);
// The server part of the location as OrvaneClient::GetValidatedHost gives it.
QN::UniString GetValidatedServerName(const IO::Location& location);

}  // namespace OVCB
