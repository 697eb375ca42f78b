/*
 * Keeps lookup tables of a project's members and refreshes them in the background. A members
 * signal or Init leads to StartFetch, which copies the connection data and queues a task on the
 * worker's executor; Fetch collects members, sessions and photos there without touching the
 * tables. The result travels back as a task for the user-interface thread, where
 * RefreshProjectMembers rebuilds the tables and the observers are told afterwards. The list and
 * its tasks share the worker by counted reference, and Stop must come before the list's tables go.
 * The record methods store and restore the same tables through a channel.
 */
#include "Messaging/ProjectMembers.hpp"

#include <map>
#include <optional>

#include <Communication/ResponseContentException.hpp>
#include <OVCB/ConnectionValidator.hpp>
#include <OVCB/Exceptions.hpp>
#include <OVCB/LogException.hpp>
#include <OVCB/LowMessageLoopExecutor.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <OVCB/Permission.hpp>
#include <OVCB/ProjectClients.hpp>
#include <OVCB/ServerConnectionInfo.hpp>
#include <OVCB/ServicePortCache.hpp>
#include <OVCB/TaskOnIdentified.hpp>
#include <Orvane/Server/Management/Exceptions.hpp>
#include <Orvane/Server/Management/V2/User.hpp>
#include <Orvane/Server/Management/V2/UserRepository.hpp>
#include <Orvane/Server/Management/V2/UserRepositoryFactory.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>
#include <QN/Runnable.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/ScopeExit.hpp>

#include "ManagementCore/CloseRepository.hpp"
#include "ManagementCore/ManagementAddress.hpp"
#include "ProjectAccess/ReadProjectConnection.hpp"
#include "ProjectAccess/SessionAttributeNames.hpp"

namespace OVC {

namespace Mgmt = Orvane::Server::Management;
using Orvane::Server::ManagementTool::Core::CloseRepository;
using Orvane::Server::ManagementTool::Core::MakeManagementUrl;
using Orvane::Server::ManagementTool::Core::MakeUserRepositoryProperties;

namespace {

const QN::LogLine kAttributeRefused{"OVClient", QN::LogLevel::Error,
                                    "CLIENT_INTERNAL_ERROR occurred while getting session attribute."};
const QN::LogLine kRepositoryCloseFailed{"OVClient", QN::LogLevel::Error,
                                         "A user repository failed while closing after the member photos."};

// Reads `count` entries with `readEntry` and stops at the first non-zero status.
template <typename ReadEntry>
int32_t ReadEntries(QN::IChannel& channel, ReadEntry readEntry) {
  // The count is read first, and a failed read of it skips the loop and is returned as it is. A
  // count of 0 returns 0 without calling `readEntry`. Nothing is reserved from the count up front.
  uint32_t count = 0;
  int32_t status = channel.Read(count);
  for (uint32_t i = 0; status == 0 && i < count; ++i) status = readEntry();
  return status;
}

// Takes the three low bytes from high to low; each cast drops the bits above its byte. For
// 0xFF8000 the arguments are 0xFF, 0x80 and 0x00, and a value in the top byte, as in 0x01FF8000,
// changes nothing.
Gfx::Color ToColor(uint32_t rgb) {
  return Gfx::Color(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

// The member's photo as the fetch keeps it: decoded when it is a JPEG or PNG picture, otherwise empty.
RodEruziri::NativeImage DecodeUserPhoto(const QN::Ref<Mgmt::Photo, QN::Counter>& photo) {
  // The null check must stand first, since the size is read through the reference.
  if (photo.IsNull() || photo->GetSize() == 0) return RodEruziri::NativeImage();
  if (photo->GetType() == QN::UniString("image/jpeg")) {
    return ProjectMembers::DecodePhoto(photo->GetData().data(), photo->GetSize(), RodEruziri::ImageFormat::JPEG);
  }
  if (photo->GetType() == QN::UniString("image/png")) {
    return ProjectMembers::DecodePhoto(photo->GetData().data(), photo->GetSize(), RodEruziri::ImageFormat::PNG);
  }
  // A picture of another type, such as "image/gif", counts as no photo, so the member is still
  // listed.
  return RodEruziri::NativeImage();
}

// The user repository of the server at `host`:`port`, reached through its working connection and management
// port, verified; throws when there is no repository.
QN::CountedPtr<Mgmt::V2::UserRepository> OpenUserRepository(const QN::UniString& host, uint16_t port,
                                                            const QN::UniString& loginName,
                                                            const QN::UniString& password) {
  // The host and port go in as the caller gave them, but the steps below read them back from
  // `working`, so the management port and the address both follow the connection that the
  // validator settled on.
  OVCB::ServerConnectionInfo working(host, port, QN::UniString(), QN::UniString(), 0,
                                     OVCB::ServerConnectionInfo::Found);
  OVCB::ConnectionValidator::GetInstance().GetWorkingConnectionForServer(working, /*refresh=*/false, 0,
                                                                         /*quick=*/false);
  const uint16_t managementPort = OVCB::ServicePortCache::GetInstance().GetServicePort(
      working.GetHost(), working.GetPort(), loginName, password, OVCB::ServicePortCache::ManagementService,
      /*askServer=*/true);
  QN::CountedPtr<Mgmt::V2::UserRepositoryFactory> factory = Mgmt::V2::UserRepositoryFactory::GetFactory("WBEM");
  // Here and for the repository below, null becomes an exception, so Fetch can use the result
  // without a check; its handlers end the fetch.
  if (factory.IsNull()) QN_THROW(QN::NullReferenceException, "Null reference.");
  QN::CountedPtr<Mgmt::V2::UserRepository> repository = factory->CreateRepository(
      MakeUserRepositoryProperties(MakeManagementUrl(working.GetHost(), managementPort), loginName, password),
      /*verify=*/true);
  if (repository.IsNull()) QN_THROW(QN::NullReferenceException, "Null reference.");
  return repository;
}

}  // namespace

// --- The list -------------------------------------------------------------------------------------------------

ProjectMembers::ProjectMembers(MemberSignalClient& signalClient, OVCB::ProjectConnectionManagerInterface* manager)
    : work_(new Work(signalClient, manager)) {
  // Done after the worker exists, because the worker is given the address of `work_` itself.
  // StartFetch later copies that reference into each fetch task.
  work_->SetOwner(this, &work_);
}

// Stop comes first: it waits for the executor, so no fetch is running when the tables and the
// reference go. A result task still waiting on the user-interface thread keeps the worker alive
// through its own reference, finds it stopped and does nothing.
ProjectMembers::~ProjectMembers() {
  work_->Stop();
  Clear();
  work_ = QN::CountedPtr<Work>();
}

// Goes straight to StartFetch, without the connection check that a signal passes through first.
void ProjectMembers::Init() { work_->StartFetch(); }

void ProjectMembers::NotifyObservers() const {
  QN::TS::EventSource::NotifyObservers<ProjectMembersObserver>(
      [](ProjectMembersObserver& observer) { observer.ProjectMembersChanged(); });
}

// The four tables refer to the same ids, so they are emptied together.
void ProjectMembers::Clear() {
  permissions_.Clear();
  users_.Clear();
  logins_.Clear();
  guids_.Clear();
}

// The pixel limit applies while decoding, the side limit afterwards. A 1024 x 768 photo has 786432
// pixels, below the limit of 4194304, and is scaled to 128 x 96; one of 3000 x 2000 has 6000000
// and comes back empty.
RodEruziri::NativeImage ProjectMembers::DecodePhoto(const void* data, size_t size, RodEruziri::ImageFormat format) {
  return RodEruziri::NativeImage::Decode(data, size, format, kPhotoMaxPixels).ScaledToFit(kPhotoMaxSide);
}

// Works in passes: the members fill `users_`, the sessions mark who has a normal one and supply
// permissions, unmarked users are dropped, and the reverse tables are built from those left.
// References into the old tables do not survive the call.
void ProjectMembers::RefreshProjectMembers(const QN::CountedPtr<Members>& members, const QN::CountedPtr<Photos>& photos,
                                           const QN::CountedPtr<Sessions>& sessions,
                                           const QN::CountedPtr<SessionIds>& normalSessionIds) {
  Clear();
  for (size_t i = 0; i < members->GetSize(); ++i) {
    const Orvane::Protocol::ProjectMemberInfoEx& member = (*members)[i];
    // The user number is narrowed to 16 bits here and in the session loop alike, so both passes
    // arrive at the same key.
    const auto id = static_cast<int16_t>(member.userNumber);
    if (users_.ContainsKey(id)) continue;  // the first entry of an id stays
    // A member whose Guid the server sent malformed is passed over; the others are listed.
    const std::optional<QN::Guid> guid = QN::Guid::TryParse(member.userId);
    if (!guid) continue;
    // `i` counts the members passed over as well, so it still points at the member's own photo. An
    // index past the end of `photos` gives an empty image.
    const RodEruziri::NativeImage photo = i < photos->GetSize() ? (*photos)[i] : RodEruziri::NativeImage();
    users_.Put(id, UserData(member.login, member.fullName, *guid, photo, ToColor(member.color)));
  }
  for (const Orvane::Protocol::SessionInfo& session : *sessions) {
    const auto id = static_cast<int16_t>(session.userNumber);
    // Passes over sessions of unlisted users, sessions that are not normal, and further sessions
    // of a user already marked. If user 5 has sessions A (not normal), B and C (both normal), A is
    // passed over, B marks the user and supplies the permissions, and C changes nothing.
    if (!users_.ContainsKey(id) || users_.Get(id).HasNormalSession() || !normalSessionIds->Contains(session.id)) {
      continue;
    }
    users_.Get(id).SetNormalSession(/*normalSession=*/true);
    if (permissions_.ContainsKey(id)) continue;
    OVCB::UserAttributes::PermissionSet granted;
    for (const QN::UniString& permission : session.permissions) granted.Add(permission);
    OVCB::UserAttributes attributes;
    OVCB::Permission::GetUserAttributes(id, session.roleName, granted, attributes);
    permissions_.Put(id, attributes);
  }
  // The users to keep are copied into a new table, so `users_` is not changed while it is being
  // walked. `permissions_` needs no such pass, as it only received ids that were marked.
  UserDataTable kept;
  for (const auto& [id, user] : users_) {
    if (user.HasNormalSession()) kept.Put(id, user);
  }
  users_ = kept;
  // Built after the filter, so that IsMember and the lookups by login or Guid cannot find a user
  // who was just dropped.
  for (const auto& [id, user] : users_) {
    logins_.Put(user.GetLoginName(), id);
    guids_.Put(user.GetUserGuid(), id);
  }
}

bool ProjectMembers::GetFullNameFromId(int16_t id, QN::UniString& fullName) const {
  fullName.Clear();
  if (!users_.ContainsKey(id)) return false;
  fullName = users_.Get(id).GetFullName();
  return true;
}

QN::UniString ProjectMembers::GetShownSenderName(const QN::UniString& loginName,
                                                 const QN::UniString& claimedFullName) const {
  QN::UniString fullName;
  return GetFullNameFromLoginName(loginName, fullName) ? fullName : claimedFullName;
}

bool ProjectMembers::GetLoginNameFromId(int16_t id, QN::UniString& loginName) const {
  loginName.Clear();
  if (!users_.ContainsKey(id)) return false;
  loginName = users_.Get(id).GetLoginName();
  return true;
}

RodEruziri::NativeImage ProjectMembers::GetImageFromId(int16_t id) const {
  return users_.ContainsKey(id) ? users_.Get(id).GetImage() : RodEruziri::NativeImage();
}

bool ProjectMembers::GetUserGuidFromId(int16_t id, QN::Guid& guid) const {
  guid = QN::Guid();
  if (!users_.ContainsKey(id)) return false;
  guid = users_.Get(id).GetUserGuid();
  return true;
}

// The return value tells a miss, not the id: a miss leaves 0, which looks the same as a stored id
// of 0.
bool ProjectMembers::GetUserIdFromGuid(const QN::Guid& guid, int16_t& id) const {
  id = 0;
  if (!guids_.ContainsKey(guid)) return false;
  id = guids_.Get(guid);
  return true;
}

bool ProjectMembers::GetUserIdFromLoginName(const QN::UniString& loginName, int16_t& id) const {
  id = 0;
  if (!logins_.ContainsKey(loginName)) return false;
  id = logins_.Get(loginName);
  return true;
}

// Goes from login to id to full name, through two tables; a miss in either one returns false with
// an empty name.
bool ProjectMembers::GetFullNameFromLoginName(const QN::UniString& loginName, QN::UniString& fullName) const {
  fullName.Clear();
  int16_t id = 0;
  return GetUserIdFromLoginName(loginName, id) && GetFullNameFromId(id, fullName);
}

// The pointer leads into `permissions_` and is not a copy. It must not be kept across
// RefreshProjectMembers or Read, since both clear that table.
bool ProjectMembers::GetUserAttributesFromId(int16_t id, const OVCB::UserAttributes** attributes) const {
  *attributes = nullptr;
  if (!permissions_.ContainsKey(id)) return false;
  *attributes = &permissions_.Get(id);
  return true;
}

// Writes four tables in a fixed order: Guids, logins, permissions, users. Each is a count followed
// by key and value pairs, and ReadTables depends on exactly this order. The first non-zero status
// skips everything after it and is returned.
int32_t ProjectMembers::Write(QN::OChannel& channel) const {
  int32_t status = channel.WriteULong(static_cast<uint32_t>(guids_.GetSize()));
  for (auto entry = guids_.begin(); status == 0 && entry != guids_.end(); ++entry) {
    status = entry->first.Write(channel);
    if (status == 0) status = channel.Write(entry->second);
  }
  if (status == 0) status = channel.WriteULong(static_cast<uint32_t>(logins_.GetSize()));
  for (auto entry = logins_.begin(); status == 0 && entry != logins_.end(); ++entry) {
    status = entry->first.Write(channel);
    if (status == 0) status = channel.Write(entry->second);
  }
  if (status == 0) status = channel.WriteULong(static_cast<uint32_t>(permissions_.GetSize()));
  for (auto entry = permissions_.begin(); status == 0 && entry != permissions_.end(); ++entry) {
    status = channel.Write(entry->first);
    if (status == 0) status = entry->second.Write(channel);
  }
  if (status == 0) status = channel.WriteULong(static_cast<uint32_t>(users_.GetSize()));
  for (auto entry = users_.begin(); status == 0 && entry != users_.end(); ++entry) {
    status = channel.Write(entry->first);
    if (status == 0) status = entry->second.Write(channel);
  }
  return status;
}

int32_t ProjectMembers::Read(QN::IChannel& channel) {
  Clear();
  return ReadTables(channel);
}

// Mirrors the order of Write. An entry is stored only once both its key and value were read, so a
// failure leaves no half-read entry. The reverse tables come from the record and are not rebuilt
// from `users_`, so the four agree only as far as the record does.
int32_t ProjectMembers::ReadTables(QN::IChannel& channel) {
  int32_t status = ReadEntries(channel, [&] {
    QN::Guid guid;
    int16_t id = 0;
    int32_t read = guid.Read(channel);
    if (read == 0) read = channel.Read(id);
    if (read == 0) guids_.Put(guid, id);
    return read;
  });
  if (status == 0) {
    status = ReadEntries(channel, [&] {
      QN::UniString login;
      int16_t id = 0;
      int32_t read = login.Read(channel);
      if (read == 0) read = channel.Read(id);
      if (read == 0) logins_.Put(login, id);
      return read;
    });
  }
  if (status == 0) {
    status = ReadEntries(channel, [&] {
      int16_t id = 0;
      OVCB::UserAttributes attributes;
      int32_t read = channel.Read(id);
      if (read == 0) read = attributes.Read(channel);
      if (read == 0) permissions_.Put(id, attributes);
      return read;
    });
  }
  if (status == 0) {
    status = ReadEntries(channel, [&] {
      int16_t id = 0;
      UserData user;
      int32_t read = channel.Read(id);
      if (read == 0) read = user.Read(channel);
      if (read == 0) users_.Put(id, user);
      return read;
    });
  }
  return status;
}

// Every user gets an entry, also one without a photo, whose size is then 0, so the count always
// matches the entries that follow.
int32_t ProjectMembers::WritePhotos(QN::OChannel& channel) const {
  int32_t status = channel.Write(static_cast<uint32_t>(users_.GetSize()));
  for (auto entry = users_.begin(); status == 0 && entry != users_.end(); ++entry) {
    status = channel.Write(entry->first);
    if (status == 0) status = entry->second.WritePhoto(channel);
  }
  return status;
}

// Fills users that are already in the table, so Read or a refresh has to come first.
int32_t ProjectMembers::ReadPhotos(QN::IChannel& channel) {
  return ReadEntries(channel, [&] {
    int16_t id = 0;
    int32_t status = channel.Read(id);
    if (status != 0) return status;
    if (users_.ContainsKey(id)) return users_.Get(id).ReadPhoto(channel);
    // The photo of an unlisted user must still be consumed, or the next id would be read from the
    // middle of its bytes. With a stored size of 300, 300 bytes are skipped and the channel stands
    // at the next entry.
    uint32_t size = 0;
    status = channel.Read(size);
    return status == 0 ? channel.Skip(size) : status;
  });
}

// --- The worker -----------------------------------------------------------------------------------------------

class ProjectMembers::Work::GetProjectMembersTask : public QN::Runnable {
 public:
  GetProjectMembersTask(QN::CountedPtr<Work> work, ConnectionData connection)
      : work_(std::move(work)), connection_(std::move(connection)) {}
  void Run() override {
    // A task that was queued before Stop but runs after it ends here. The counted reference is
    // handed on to Fetch, which needs one for the result task.
    if (!work_.IsNull() && !work_->IsStopped()) work_->Fetch(work_, connection_);
  }

 private:
  QN::CountedPtr<Work> work_;
  ConnectionData connection_;
};

// Carries a finished fetch to the user-interface thread. It holds counted references to the worker
// and the collected data, because Fetch may have returned long before this runs.
class ProjectMembers::Work::NotifyObserversTask : public QN::Runnable {
 public:
  NotifyObserversTask(QN::CountedPtr<Work> work, QN::CountedPtr<Members> members, QN::CountedPtr<Photos> photos,
                      QN::CountedPtr<Sessions> sessions, QN::CountedPtr<SessionIds> normalSessionIds)
      : work_(std::move(work)),
        members_(std::move(members)),
        photos_(std::move(photos)),
        sessions_(std::move(sessions)),
        normalSessionIds_(std::move(normalSessionIds)) {}

  void Run() override {
    if (work_.IsNull() || work_->IsStopped()) return;
    // The tables are rebuilt before the observers are told, so an observer that queries the list
    // from its notification sees the new members.
    if (ProjectMembers* owner = work_->owner_.load())
      owner->RefreshProjectMembers(members_, photos_, sessions_, normalSessionIds_);
    if (ProjectMembers* owner = work_->owner_.load()) owner->NotifyObservers();
  }

 private:
  QN::CountedPtr<Work> work_;
  QN::CountedPtr<Members> members_;
  QN::CountedPtr<Photos> photos_;
  QN::CountedPtr<Sessions> sessions_;
  QN::CountedPtr<SessionIds> normalSessionIds_;
};

// Brings a members signal from the delivery thread to the user-interface thread, while the worker lives.
class ProjectMembers::Work::CheckConnectionTask : public OVCB::TaskOnIdentified<Work> {
 public:
  using TaskOnIdentified::TaskOnIdentified;

 protected:
  void RunOnTarget(Work& work) override { work.CheckConnectionAndFetch(); }
};

ProjectMembers::Work::Work(MemberSignalClient& signalClient, OVCB::ProjectConnectionManagerInterface* manager)
    : signalClient_(signalClient), manager_(manager), executor_(std::make_unique<QN::PooledExecutor>(1, 1, 300000)) {
  // Attached last, in the body: a signal may arrive on another thread from this moment, and the
  // executor and the stop flag must be set up by then.
  signalClient_.Attach(*this);
}

ProjectMembers::Work::~Work() {
  ToDestroy();
  DetachFromAllSources();
  StopExecutor();
}

// Keeps a pointer to the list's reference instead of a counted copy; with a copy the worker would
// hold itself alive and never be destroyed.
void ProjectMembers::Work::SetOwner(ProjectMembers* owner, const QN::CountedPtr<Work>* ownerReference) {
  owner_.store(owner);
  ownerReference_ = ownerReference;
}

// Both values are set before the wait, so a fetch in progress sees them at its next check and
// returns early. Set afterwards, they would let it run through all members and photos while the
// caller is blocked.
void ProjectMembers::Work::Stop() {
  owner_.store(nullptr);
  stopped_.store(true);
  StopExecutor();
}

// Cancels before waiting. It is reached from destructors, where an escaping exception would end
// the program, so a QNException is logged instead.
void ProjectMembers::Work::StopExecutor() {
  try {
    executor_->Cancel();
    executor_->WaitTermination(/*interruptible=*/false);
  } catch (const QN::QNException& e) {
    OVCB::LogException(e);
  }
}

void ProjectMembers::Work::StartFetch() {
  // IsStopped has to be tested first: after Stop the list may be gone, and `ownerReference_` would
  // then point into freed memory. The short circuit keeps it from being read.
  if (IsStopped() || signalClient_.IsForcedOffline() || manager_->IsSecondary() || owner_.load() == nullptr ||
      ownerReference_ == nullptr || ownerReference_->IsNull() || executor_->IsShutdown() || executor_->IsCanceled()) {
    return;
  }
  ConnectionData connection{manager_->GetHost(), manager_->GetPort(), manager_->GetLoginName(),
                            manager_->GetSessionId(), manager_->GetProjectId()};
  executor_->Execute(QN::RunnableTask(new GetProjectMembersTask(*ownerReference_, std::move(connection))));
}

bool ProjectMembers::Work::_CheckSignalType(VM, SignalId signal) { return signal == SignalId::MembersChanged; }

void ProjectMembers::Work::_SignalReceived(VM, SignalId, const QN::UniString&) {
  if (IsStopped()) return;
  OVCB::LowMessageLoopExecutor loop;
  // The signal's text is not used, since a fetch always reads the full list. When the loop takes
  // no task, this signal starts no fetch.
  if (loop.CanExecuteTask()) loop.Execute(QN::RunnableTask(new CheckConnectionTask(this)));
}

void ProjectMembers::Work::CheckConnectionAndFetch() {
  if (IsStopped()) return;
  {
    ReadProjectConnection connection(manager_, /*checkNow=*/true);
    // Without an open connection there is no fetch, and the tables stay as they were.
    if (!connection.IsOpen()) return;
  }  // the connection is closed again before the fetch starts
  StartFetch();
}

void ProjectMembers::Work::Fetch(const QN::CountedPtr<Work>& self, const ConnectionData& connection) {
  // A failure on the executor thread ends only this fetch: the exceptions named below without a
  // body are dropped silently, other QNExceptions are printed. The list keeps its previous tables,
  // because only the task posted at the end changes them.
  try {
    if (IsStopped() || signalClient_.IsForcedOffline() || owner_.load() == nullptr) return;
    const QN::UniString password = OVCB::DecodePassword(signalClient_.GetOrvaneLocation().GetPassword());
    QN::Ref<Orvane::Client::OrvaneClient> client = OVCB::CreateOrvaneClientOnOpenedProject(
        &signalClient_, connection.host, connection.port, connection.loginName, password);
    if (client.IsNull()) return;

    // Allocated as counted objects because the result task shares them after this call has
    // returned.
    auto members = QN::MakeCounted<Members>();
    auto photos = QN::MakeCounted<Photos>();
    auto sessions = QN::MakeCounted<Sessions>();
    auto normalSessionIds = QN::MakeCounted<SessionIds>();
    client->GetProjectMembers(connection.sessionId, *members);
    client->GetSessions(connection.projectId, *sessions, /*ownOnly=*/false, /*withDetails=*/true);
    if (!CollectNormalSessions(*client, *sessions, *normalSessionIds) || IsStopped()) return;

    QN::CountedPtr<Mgmt::V2::UserRepository> repository =
        OpenUserRepository(connection.host, connection.port, connection.loginName, password);
    // Closes the repository on every way out from here: a stop during the photos, an exception or
    // the normal end. It captures `repository` by reference and is declared after it, so it runs
    // before that variable is destroyed.
    QN::ScopeExit close([&] { CloseRepository(repository, kRepositoryCloseFailed); });
    if (!CollectPhotos(*repository, *members, *photos)) return;

    OVCB::LowMessageLoopExecutor loop;
    // If the loop takes no task, the collected data is released and the observers hear nothing.
    if (loop.CanExecuteTask()) {
      loop.Execute(QN::RunnableTask(new NotifyObserversTask(self, members, photos, sessions, normalSessionIds)));
    }
  } catch (const OVCB::ForcedOfflineStateException&) {
  } catch (const OVCB::IncopatibleServerVersionException&) {
  } catch (const Communication::ResponseContentException&) {
  } catch (const QN::InterruptedException&) {
  } catch (const QN::InternalErrorException&) {
  } catch (const QN::QNException& e) {
    QN::dbChannel.Print(e);
  } catch (...) {
  }
}

bool ProjectMembers::Work::CollectNormalSessions(Orvane::Client::OrvaneClient& client, const Sessions& sessions,
                                                 SessionIds& normal) const {
  for (const Orvane::Protocol::SessionInfo& session : sessions) {
    if (IsStopped()) return false;
    try {
      std::string bytes;
      uint32_t count = 0;
      // Only whether the attribute was obtained counts; its bytes and count are not looked at.
      if (client.GetSessionAttribute(session.id, SessionAttributeNames::ComputerName, bytes, count)) {
        normal.Add(session.id);
      }
    } catch (const Communication::ResponseContentException& e) {
      if (e.GetResponseCode() != Communication::ResponseCode::SessionNotFound) continue;
      QN::logger.Write(kAttributeRefused);
      return false;
    }
  }
  return true;
}

bool ProjectMembers::Work::CollectPhotos(Mgmt::V2::UserRepository& repository, const Members& members,
                                         Photos& photos) const {
  // Each user is looked up once per fetch; a member listed twice reuses the photo found first.
  std::map<QN::UniString, RodEruziri::NativeImage> photoOf;
  for (const Orvane::Protocol::ProjectMemberInfoEx& member : members) {
    // Checked for each member, as every lookup may be a request to the server and Stop is waiting
    // for this loop to end.
    if (IsStopped()) return false;
    auto known = photoOf.find(member.userId);
    if (known == photoOf.end()) {
      Mgmt::V2::User user;
      const bool found = repository.GetUser(member.userId, user);
      // A user who was not found is remembered with an empty photo too, so a second entry does not
      // ask again.
      known =
          photoOf.emplace(member.userId, found ? DecodeUserPhoto(user.GetPhoto()) : RodEruziri::NativeImage()).first;
    }
    // Pushes one photo per member, even an empty one, because RefreshProjectMembers matches the
    // two arrays by index. If members 0 and 2 share a user id, two lookups still give three
    // photos.
    photos.Push(known->second);
  }
  return true;
}

}  // namespace OVC
