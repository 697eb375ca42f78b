#pragma once

#include <cstdint>

#include <Orvane/Server/Management/V1/Project.hpp>
#include <Orvane/Server/Management/V1/ServerInstanceRepository.hpp>
#include <Orvane/Server/Management/V2/ProjectRepository.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>

namespace OVCB {
class ProjectConnectionManagerInterface;
}

// The host's functions that change shared projects on the server itself: create one and register it with the
// server's default instance, tell whether an existing project may still be shared into, delete one, and set
// one's status. Each reaches the server's management repositories directly on the calling thread (no waiting
// dialog) and closes every repository it connected before it returns, also after an exception.
//
// Thread rules: user-interface thread only. CreateNewOrvaneProject shows its alerts; the others show none.

namespace OVC {

class ClientProjectData;

// The status the host sets on a project, as the project record holds it. Only 1, 2 and 3 are written; any other
// value is refused.
using ProjectStatus = Orvane::Server::Management::V1::ProjectStatus;

// Creates the project described by `data` (its record's name, status, members, category, backup schedules and
// maximum backup count) on the data's server with the data's login, and lists it with the server's default
// instance. The identifier of the project created or used is written into the data's record. The default
// instance's list is read again just before it is written back with the project added, so that a project
// another user listed while the creation ran stays listed. True when the project exists on the server
// afterwards and may be shared into:
// - a name the server knows already shows alert 32030 (32031 when `migration`) and returns false, unchanged,
//   unless its project is one this login's creation left behind when the server was lost between the insert
//   and the registration (made by this login at least 10 minutes ago, longer than any creation runs; not
//   listed with the default instance; never written): that one is listed and used. A project of another
//   maker, or one whose creation may still be running, is a name in use like any other;
// - an insert refused for a project of that name that this login made at least 10 minutes ago and that was
//   never written (version 0) uses that project; any other project of the name shows 32030;
// - a server without a default instance shows 32028 and returns false before anything is inserted; a
//   registration that fails removes the inserted project again, so that no unlisted project blocks a retry;
// - any other failure shows 32028, is logged and returns false.
bool CreateNewOrvaneProject(ClientProjectData& data, bool migration);

// Whether the project `projectId` was never written (its version is 0), so that a shared project may be put
// into it. False on any failure; a session it started is closed in every case.
bool IsProjectSharable(const QN::UniString& host, uint16_t port, const QN::UniString& userName,
                       const QN::UniString& password, const QN::UniString& projectId);

// Deletes the project named `projectName`; false when the server has no such project. A repository failure is
// logged and passed on (Orvane::Server::Management::ProjectRepositoryException); any other failure is logged
// and gives false.
bool DeleteProject(const QN::UniString& host, uint16_t port, const QN::UniString& userName,
                   const QN::UniString& password, const QN::UniString& projectName);

// Sets the status of the project of `manager` (an OVC::ClientProjectConnectionManager; any other gives false).
// False without a write when the project cannot be read, when `status` is not 1, 2 or 3, or on a failure.
bool SetProjectStatus(OVCB::ProjectConnectionManagerInterface* manager, ProjectStatus status);

// Opens the project settings dialog for the project `projectName` of `manager`'s server (an
// OVC::ClientProjectConnectionManager; any other opens nothing), of the generation the server's management
// module speaks, editable for an administrator or a project manager and read-only for anybody else. The
// process-wide server connection manager is pointed at that server with the manager's login first; the project
// is read through it, behind the waiting dialog. A project that cannot be read opens no dialog.
void UpdateProjectSettings(const QN::UniString& projectName, OVCB::ProjectConnectionManagerInterface* manager);

namespace Inner {

// The second-generation project repository, or the server-instance repository, of the management service of
// the server `host` with its model port `port` (the client base may change the port when it validates the
// host), logged in as `userName`. Never empty: throws QN::NullReferenceException "Null reference." when
// there is no factory or no management service answers, and the factory's exception when the login fails.
QN::CountedPtr<Orvane::Server::Management::V2::ProjectRepository> ConnectProjectRepository(
    const QN::UniString& host, uint16_t& port, const QN::UniString& userName, const QN::UniString& password);
QN::CountedPtr<Orvane::Server::Management::V1::ServerInstanceRepository> ConnectServerInstanceRepository(
    const QN::UniString& host, uint16_t& port, const QN::UniString& userName, const QN::UniString& password);

}  // namespace Inner

}  // namespace OVC
