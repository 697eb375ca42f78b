/*
 * Makes logged-in protocol clients, from a project location or from separate login values, and
 * finds a project's id by its name. Both factories end in LogIn, so a caller gets a client only
 * once Authenticate has returned.
 */
#include <OVCB/ProjectClients.hpp>

#include <memory>

#include <OVCB/Exceptions.hpp>
#include <OVCB/Locations.hpp>
#include <OVCB/OrvaneClient.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <OVCB/SignalClient.hpp>

namespace OVCB {

namespace {

QN::Ref<Orvane::Client::OrvaneClient> LogIn(const QN::UniString& host, uint16_t port, const QN::UniString& user,
                                            const QN::UniString& password) {
  // The unique_ptr frees the client if Authenticate throws; the Ref takes over only after the
  // login.
  auto client = std::make_unique<OrvaneClient>(host, port, /*option=*/true);
  client->Authenticate(user, password);
  return QN::Ref<Orvane::Client::OrvaneClient>(client.release());
}

}  // namespace

// The location holds its password encoded, so it is decoded here; the other factory passes its
// password on unchanged.
QN::Ref<Orvane::Client::OrvaneClient> CreateOrvaneClient(const IO::Location& projectLocation) {
  return LogIn(GetServerName(projectLocation), projectLocation.GetPort(), projectLocation.GetUserName(),
               DecodePassword(projectLocation.GetPassword()));
}

QN::Ref<Orvane::Client::OrvaneClient> CreateOrvaneClientOnOpenedProject(const SignalClient* signalClient,
                                                                        const QN::UniString& host, uint16_t port,
                                                                        const QN::UniString& user,
                                                                        const QN::UniString& password) {
  // Checked once, before the login; a client already handed out is not affected when the state
  // changes later.
  if (signalClient != nullptr && signalClient->IsForcedOffline()) {
    QN_THROW(ForcedOfflineStateException, "The client was forced offline.");
  }
  return LogIn(host, port, user, password);
}

QN::UniString GetProjectId(Orvane::Client::OrvaneClient& client, const QN::UniString& projectName) {
  QN::PagedArray<Orvane::Protocol::ProjectInfo, 8> projects;
  client.GetProjects(projects, /*membersOnly=*/false);
  for (const Orvane::Protocol::ProjectInfo& project : projects) {
    // The comparison is exact, and the first match ends the search.
    if (project.name == projectName) return project.id;
  }
  return QN::UniString();
}

}  // namespace OVCB
