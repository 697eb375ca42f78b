#include <OVCB/Locations.hpp>

#include <OVCB/OrvaneClient.hpp>

namespace OVCB {

QN::UniString GetServerName(const IO::Location& location) { return location.GetHost(); }

void SetServerName(IO::Location& location, const QN::UniString& host) { location.SetHost(host); }

QN::UniString GetProjectName(const IO::Location& location) {
  IO::Name name;
  if (location.GetLocalLength() == 0 || location.GetLastLocalName(name) != 0) return QN::UniString();
  return name.GetText();
}

void SetProjectName(IO::Location& location, const QN::UniString& name) {
  while (location.GetLocalLength() > 0) location.DeleteLastLocalName();
  location.AppendLocalName(IO::Name(name));
}

QN::UniString GetValidatedServerName(const IO::Location& location) {
  uint16_t port = location.GetPort();
  return OrvaneClient::GetValidatedHost(location.GetHost(), port, /*flag1=*/false, /*flag2=*/false);
}

}  // namespace OVCB
