#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include <Gfx/Color.hpp>
#include <OVCB/Identified.hpp>
#include <OVCB/ProjectConnectionManagerInterface.hpp>
#include <OVCB/UserAttributes.hpp>
#include <Orvane/Protocol/ProjectMemberInfo.hpp>
#include <Orvane/Protocol/SessionInfo.hpp>
#include <QN/Array.hpp>
#include <QN/Guid.hpp>
#include <QN/HashTable.hpp>
#include <QN/IChannel.hpp>
#include <QN/OChannel.hpp>
#include <QN/PooledExecutor.hpp>
#include <QN/Ref.hpp>
#include <QN/TS/EventSource.hpp>
#include <QN/UniString.hpp>
#include <RodEruziri/NativeImage.hpp>

#include "Messaging/MemberSignalClient.hpp"
#include "Messaging/ProjectMembersObserver.hpp"

namespace Orvane::Client {
class OrvaneClient;
}  // namespace Orvane::Client

namespace Orvane::Server::Management::V2 {
class UserRepository;
}  // namespace Orvane::Server::Management::V2

namespace OVC {

// The members of the opened shared project as messaging needs them, keyed by the server's 16-bit user id:
// login, full name, Guid, photo and colour, and the permissions of each member's first normal session. Only
// members with a normal session (one that carries the "ComputerName" attribute) are listed.
//
// The list keeps itself current in the background: on Init, and whenever the project's signal client reports
// signal 1 (members changed), its worker fetches the members, their sessions and their photos on its own
// executor; the result is applied on the user-interface thread and the observers are told. A signal arrives on
// the signal client's delivery thread, but the connection check that must pass before a fetch touches the
// register, the manager's descriptor and the client settings, which belong to the user-interface thread: so
// the signal only posts a task there, which opens a read connection, checks it and starts the fetch.
//
// The member record (Write, Read) and the photo record (WritePhotos, ReadPhotos) let the host keep the list
// between sessions; the library names no file for them. Records return 0 or the channel's result.
//
// Thread rules: user-interface thread only. Attach and Detach: any thread.
class ProjectMembers : public QN::TS::EventSource {
 public:
  // One member.
  //
  // Record (Write, Read): login name, full name (string records), Guid, red, green, blue, alpha (one byte
  // each), the normal-session flag. Photo record (WritePhoto, ReadPhoto): the size of the PNG encoding
  // (unsigned 32-bit, 0 for no photo), then its bytes.
  //
  // Thread rules: one thread at a time (a value type).
  class UserData {
   public:
    UserData() = default;
    UserData(const QN::UniString& loginName, const QN::UniString& fullName, QN::Guid guid,
             const RodEruziri::NativeImage& image, const Gfx::Color& color);

    const QN::UniString& GetLoginName() const { return loginName_; }
    const QN::UniString& GetFullName() const { return fullName_; }
    const QN::Guid& GetUserGuid() const { return guid_; }
    RodEruziri::NativeImage GetImage() const { return image_; }
    const Gfx::Color& GetUserColor() const { return color_; }
    bool HasNormalSession() const { return normalSession_; }
    void SetNormalSession(bool normalSession) { normalSession_ = normalSession; }

    int32_t Write(QN::OChannel& channel) const;
    int32_t Read(QN::IChannel& channel);
    int32_t WritePhoto(QN::OChannel& channel) const;
    // A stored size beyond what the channel holds is the channel's error, found without allocating that size;
    // undecodable bytes leave an empty photo. The photo is unchanged on a failure and for a size of 0.
    int32_t ReadPhoto(QN::IChannel& channel);

   private:
    QN::UniString loginName_;
    QN::UniString fullName_;
    QN::Guid guid_;
    RodEruziri::NativeImage image_;
    Gfx::Color color_;
    bool normalSession_ = false;
  };

  class Work;
  using Members = QN::PagedArray<Orvane::Protocol::ProjectMemberInfoEx, 8>;
  using Photos = QN::PagedArray<RodEruziri::NativeImage, 8>;
  using Sessions = QN::PagedArray<Orvane::Protocol::SessionInfo, 8>;
  using SessionIds = QN::HashSet<QN::UniString>;
  using UserDataTable = QN::HashTable<int16_t, UserData>;
  using LoginNameTable = QN::HashTable<QN::UniString, int16_t>;

  // The longest side of a member photo as the list keeps it: nothing draws one larger than 100 x 120.
  static constexpr int kPhotoMaxSide = 128;
  // The largest photo decoded at all, in pixels (16 MiB while it is scaled down).
  static constexpr int64_t kPhotoMaxPixels = int64_t{1} << 22;

  // A member photo from server or stored bytes (PNG or JPEG): decoded when it has at most kPhotoMaxPixels and
  // scaled down to at most kPhotoMaxSide on its longer side; empty otherwise. The user settings dialog decodes
  // a user's photo with it too.
  static RodEruziri::NativeImage DecodePhoto(const void* data, size_t size, RodEruziri::ImageFormat format);

  // REQUIRES: `manager` outlives the list; the signal client too, or it is destroyed first.
  ProjectMembers(MemberSignalClient& signalClient, OVCB::ProjectConnectionManagerInterface* manager);
  // Returns once the worker's executor has ended; no notification follows.
  ~ProjectMembers() override;
  ProjectMembers(const ProjectMembers&) = delete;
  ProjectMembers& operator=(const ProjectMembers&) = delete;

  // Starts a fetch.
  void Init();

  void Attach(ProjectMembersObserver& observer) { QN::TS::EventSource::Attach(observer); }
  void Detach(ProjectMembersObserver& observer) { QN::TS::EventSource::Detach(observer); }
  void NotifyObservers() const;

  // Rebuilds the tables from a fetch: `photos` stand at the indices of their `members`; the members without a
  // normal session among `normalSessionIds` are left out.
  void RefreshProjectMembers(const QN::CountedPtr<Members>& members, const QN::CountedPtr<Photos>& photos,
                             const QN::CountedPtr<Sessions>& sessions,
                             const QN::CountedPtr<SessionIds>& normalSessionIds);

  // Each clears its out value first; false when the key is not listed.
  bool GetFullNameFromId(int16_t id, QN::UniString& fullName) const;
  bool GetLoginNameFromId(int16_t id, QN::UniString& loginName) const;
  RodEruziri::NativeImage GetImageFromId(int16_t id) const;
  bool GetUserGuidFromId(int16_t id, QN::Guid& guid) const;
  bool GetUserIdFromGuid(const QN::Guid& guid, int16_t& id) const;
  bool GetUserIdFromLoginName(const QN::UniString& loginName, int16_t& id) const;
  bool GetFullNameFromLoginName(const QN::UniString& loginName, QN::UniString& fullName) const;
  // The name to show for the sender `loginName` of a message whose header claims `claimedFullName`: a member's
  // own full name from this list, since a member could write anyone's name into the header; the claimed name
  // for a sender the list does not hold.
  QN::UniString GetShownSenderName(const QN::UniString& loginName, const QN::UniString& claimedFullName) const;
  bool IsMember(const QN::UniString& loginName) const { return logins_.ContainsKey(loginName); }
  bool GetUserAttributesFromId(int16_t id, const OVCB::UserAttributes** attributes) const;
  const UserDataTable& GetUserDataTable() const { return users_; }
  const LoginNameTable& GetLoginNameTable() const { return logins_; }

  int32_t Write(QN::OChannel& channel) const;
  // Clears the tables, then reads them; a failed read leaves them as far as they were read.
  int32_t Read(QN::IChannel& channel);
  int32_t WritePhotos(QN::OChannel& channel) const;
  // Puts each stored photo into its user; a photo of a user not listed is passed over.
  int32_t ReadPhotos(QN::IChannel& channel);

 private:
  void Clear();
  int32_t ReadTables(QN::IChannel& channel);

  QN::HashTable<int16_t, OVCB::UserAttributes> permissions_;
  UserDataTable users_;
  LoginNameTable logins_;
  QN::HashTable<QN::Guid, int16_t> guids_;
  QN::CountedPtr<Work> work_;
};

// The member list's worker: it follows the project's signals and fetches on its own executor, (1, 1, 300000).
// Shared by counted reference between the list and the tasks, so it outlives a task that still runs.
//
// Thread rules: any thread. StartFetch and the connection check: user-interface thread only.
class ProjectMembers::Work : public MemberSignalObserver, public OVCB::Identified {
 public:
  Work(MemberSignalClient& signalClient, OVCB::ProjectConnectionManagerInterface* manager);
  ~Work() override;
  Work(const Work&) = delete;
  Work& operator=(const Work&) = delete;

  // Ties the worker to its list; `ownerReference` is where the list keeps its reference to this worker.
  void SetOwner(ProjectMembers* owner, const QN::CountedPtr<Work>* ownerReference);
  // The list's destruction begins: no fetch starts or applies any more, and the executor has ended on return.
  void Stop();
  // Queues a fetch unless stopped, forced offline, secondary, ownerless or the executor refuses.
  void StartFetch();

 protected:
  bool _CheckSignalType(VM, SignalId signal) override;
  void _SignalReceived(VM, SignalId signal, const QN::UniString& text) override;

 private:
  class GetProjectMembersTask;
  class NotifyObserversTask;
  class CheckConnectionTask;

  // What a fetch needs of the manager, copied when it is queued: a check may have started a new session.
  struct ConnectionData {
    QN::UniString host;
    uint16_t port = 0;
    QN::UniString loginName;
    QN::UniString sessionId;
    QN::UniString projectId;
  };

  // The fetch, on the executor.
  void Fetch(const QN::CountedPtr<Work>& self, const ConnectionData& connection);
  // The fetch's steps. The normal sessions (those with the "ComputerName" attribute) of `sessions` into
  // `normal`; false when the fetch stops: the worker stopped, or the server refused an attribute (logged).
  bool CollectNormalSessions(Orvane::Client::OrvaneClient& client, const Sessions& sessions, SessionIds& normal) const;
  // Each member's photo from `repository`, in member order, into `photos`; false when the worker stopped.
  bool CollectPhotos(Orvane::Server::Management::V2::UserRepository& repository, const Members& members,
                     Photos& photos) const;
  // On the user-interface thread: a read connection with an immediate check, then the fetch when it is open.
  void CheckConnectionAndFetch();
  void StopExecutor();
  bool IsStopped() const { return stopped_.load(); }

  MemberSignalClient& signalClient_;
  OVCB::ProjectConnectionManagerInterface* const manager_;
  std::atomic<ProjectMembers*> owner_{nullptr};
  std::unique_ptr<QN::PooledExecutor> executor_;
  const QN::CountedPtr<Work>* ownerReference_ = nullptr;
  std::atomic<bool> stopped_{false};
};

}  // namespace OVC
