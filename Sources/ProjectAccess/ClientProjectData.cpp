/*
 * Holds the data of one shared project: connection values in plain fields, and name, description,
 * status and members in a project record it owns. The single-field setters compare first, then
 * store, then notify, so observers hear only of real changes. Initialisation and assignment write
 * the connection fields directly and stay silent about them. ToOrvaneLocation finally gathers the
 * connection values and the project name into one location.
 */
#include "ProjectAccess/ClientProjectData.hpp"

#include <Orvane/Server/Management/V1/GroupIdentifiers.hpp>
#include <Orvane/Server/Management/V1/ProjectMember.hpp>

#include "ProjectAccess/ClientProjectConnectionManager.hpp"
#include "ProjectAccess/ProjectConnectionInfo.hpp"

namespace OVC {

namespace V1 = Orvane::Server::Management::V1;

// The record must exist before InitNewProject runs, because the member list and the status are
// written through project_ without a null check.
ClientProjectData::ClientProjectData() : project_(std::make_unique<Orvane::Server::Management::V2::Project>()) {
  InitNewProject();
}

// A null manager leaves the plain new project. Otherwise the record is replaced by a
// default-constructed one, so the "everyone" member and status 1 from the delegated constructor
// are not kept.
ClientProjectData::ClientProjectData(const ClientProjectConnectionManager* manager) : ClientProjectData() {
  if (manager == nullptr) return;
  serverName_ = manager->GetHost();
  // Ports above 32767 turn negative here: 40000 is held as -25536. ToOrvaneLocation casts back to
  // unsigned and gets 40000 again.
  serverPort_ = static_cast<int16_t>(manager->GetPort());
  userName_ = manager->GetLoginName();
  password_ = manager->GetPassword();
  *project_ = Orvane::Server::Management::V2::Project();
  templateLocation_ = IO::Location();
  usingLatestProjectSettings_ = false;
}

ClientProjectData::ClientProjectData(const QN::UniString& projectName, const QN::UniString& description,
                                     const QN::UniString& serverName, int16_t serverPort, const QN::UniString& userName,
                                     const QN::UniString& password, V1::ProjectStatus status,
                                     const IO::Location& templateLocation, bool usingLatestProjectSettings)
    : serverName_(serverName),
      serverPort_(serverPort),
      userName_(userName),
      password_(password),
      project_(std::make_unique<Orvane::Server::Management::V2::Project>()),
      templateLocation_(templateLocation),
      usingLatestProjectSettings_(usingLatestProjectSettings) {
  // These setters compare with the fresh record's defaults and skip equal values, which gives the
  // same result. The member list is not initialised here.
  SetProjectName(projectName);
  SetProjectDescription(description);
  SetCategory(status);
}

// Allocates a record first because the assignment copies into *project_, not into the pointer.
ClientProjectData::ClientProjectData(const ClientProjectData& other)
    : QN::TS::EventSource(), project_(std::make_unique<Orvane::Server::Management::V2::Project>()) {
  *this = other;
}

// Copies the record's content, so each object keeps its own record. This object's observers stay
// attached and are not told of the new values.
ClientProjectData& ClientProjectData::operator=(const ClientProjectData& other) {
  if (this == &other) return *this;
  serverName_ = other.serverName_;
  serverPort_ = other.serverPort_;
  userName_ = other.userName_;
  password_ = other.password_;
  *project_ = *other.project_;
  templateLocation_ = other.templateLocation_;
  usingLatestProjectSettings_ = other.usingLatestProjectSettings_;
  return *this;
}

ClientProjectData::~ClientProjectData() = default;

template <typename T>
void ClientProjectData::Change(T& field, const T& value, Field::Value changed) {
  // An equal value ends here: setting port 0 on a new project notifies nobody.
  if (field == value) return;
  // Stored before notifying, so an observer that calls the getter already sees the new value.
  field = value;
  Notify(changed);
}

void ClientProjectData::Notify(Field::Value changed) const {
  NotifyObservers<ClientProjectDataObserver>([changed](ClientProjectDataObserver& observer) {
    observer.FieldChanged(ClientProjectDataObserver::VMMarker, changed);
  });
}

void ClientProjectData::SetServerName(const QN::UniString& serverName) {
  Change(serverName_, serverName, Field::ServerName);
}
void ClientProjectData::SetServerPort(int16_t serverPort) { Change(serverPort_, serverPort, Field::ServerPort); }
void ClientProjectData::SetUserName(const QN::UniString& userName) { Change(userName_, userName, Field::UserName); }
void ClientProjectData::SetPassword(const QN::UniString& password) { Change(password_, password, Field::Password); }
void ClientProjectData::SetTemplateLocation(const IO::Location& templateLocation) {
  Change(templateLocation_, templateLocation, Field::TemplateLocation);
}

void ClientProjectData::SetProjectName(const QN::UniString& projectName) {
  // The record's values are reached only through its getters and setters, so Change cannot assign
  // them; this and the next two setters follow the same compare, store, notify order by hand.
  if (project_->GetName() == projectName) return;
  project_->SetName(projectName);
  Notify(Field::ProjectName);
}

void ClientProjectData::SetProjectDescription(const QN::UniString& description) {
  if (project_->GetDescription() == description) return;
  project_->SetDescription(description);
  Notify(Field::ProjectDescription);
}

void ClientProjectData::SetCategory(V1::ProjectStatus status) {
  if (project_->GetStatus() == status) return;
  project_->SetStatus(status);
  Notify(Field::CategoryStatus);
}

// Replaces the whole member set, dropping earlier members. Observers are not told, as ChangedField
// has no value for members.
void ClientProjectData::InitMemberList() {
  QN::HashSet<V1::ProjectMember> members;
  members.Add(V1::ProjectMember(V1::GroupIdentifiers::EveryOne));
  project_->SetMembers(members);
}

// The record's name and description are left as they are.
void ClientProjectData::InitNewProject() {
  serverName_.Clear();
  serverPort_ = 0;
  userName_.Clear();
  password_.Clear();
  InitMemberList();
  // Goes through the setter, so observers hear CategoryStatus if the status was, say, 2, and
  // nothing if it was already 1.
  SetCategory(1);
  templateLocation_ = IO::Location();
  usingLatestProjectSettings_ = false;
}

void ClientProjectData::ToOrvaneLocation(IO::Location& location) const {
  Inner::ProjectConnectionInfo connection;
  connection.serverName = serverName_;
  // Undoes the signed storage: -25536 becomes port 40000.
  connection.port = static_cast<uint16_t>(serverPort_);
  connection.projectName = project_->GetName();
  connection.userName = userName_;
  connection.password = password_;
  connection.ToLocation(location);
}

}  // namespace OVC
