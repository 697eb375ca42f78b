#include "ProjectAccess/RegisteredProjects.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <unordered_map>

#include <IO/File.hpp>
#include <IO/Folder.hpp>
#include <IO/OpenFolder.hpp>
#include <OVCB/ConnectionValidator.hpp>
#include <OVCB/Locations.hpp>
#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>
#include <QNXML/XmlText.hpp>

#include "Base/FileException.hpp"
#include "Base/LibraryExitList.hpp"
#include "Base/LockFile.hpp"
#include "Configurator/ConfiguratorAgent.hpp"
#include "ProjectAccess/OVDataOptions.hpp"
#include "ProjectAccess/ProjectConnectionInfo.hpp"

namespace OVC {

namespace {

namespace Core = Orvane::Server::ManagementTool::Core;

const IO::Name kLockFileName("@DataOptions.Lock");
constexpr int32_t kLockStepMs = 50;
constexpr int kLockFileAttempts = 10;

const QN::LogLine kWithoutLock{"OVClient", QN::LogLevel::Information,
                               "The data folder lock % could not be taken; going on without it."};

constinit Inner::LoadTimeObject<RegisteredProjects::Records> cacheRecords;
constinit Inner::LoadTimeObject<RegisteredProjects> projectRegister;
constinit Inner::LoadTimeObject<std::vector<const RegisteredProjects::Synchronizer*>> lockHolders;
// The open lock file while this process holds the lock.
constinit std::unique_ptr<IO::File> lockFile;

std::vector<const RegisteredProjects::Synchronizer*>& Holders() { return lockHolders.Get(); }

OVDataOptions& Options() { return OVDataOptions::Get(); }

struct ProjectIDs {
  QN::UniString user;
  QN::UniString server;
  uint16_t port = 0;  // the module's model port; 0 where it is not known
  QN::UniString project;
};

// The names as "CacheInfo.xml" holds them (a character XML cannot hold is stored as U+FFFD), so that a name
// from a server with such a character finds its cache again.
ProjectIDs AsStored(const QN::UniString& user, const QN::UniString& server, uint16_t port,
                    const QN::UniString& project) {
  using QNXML::WithXmlCharactersOnly;
  return {WithXmlCharactersOnly(user), WithXmlCharactersOnly(server), port, WithXmlCharactersOnly(project)};
}

ProjectIDs IDsOf(const IO::Location& location) {
  return AsStored(location.GetUserName(), OVCB::GetServerName(location), location.GetPort(),
                  OVCB::GetProjectName(location));
}

// The descriptor's own fields: no password is fetched to compare. The file keeps the port's bits signed.
ProjectIDs IDsOf(const CachedProjectInfo& descriptor) {
  return AsStored(descriptor.GetLoginName(), descriptor.GetServerName(), static_cast<uint16_t>(descriptor.GetPort()),
                  descriptor.GetProjectName());
}

bool SameServer(const QN::UniString& first, const QN::UniString& second) {
  return OVCB::ConnectionValidator::GetInstance().CheckAddressesEqual(first, second, /*lookUp=*/true);
}

// How far a record's port answers the wanted one. One server host may run several modules with one user store,
// and a project moved to another module keeps its name: only the port tells their caches apart. A port of 0
// on either side (a descriptor stored with port 0, a location that names none) may be any module's, so such a
// cache stays reachable, yet a cache of exactly that port comes first.
enum class PortMatch { kNone, kUnknown, kSame };

PortMatch MatchPorts(uint16_t stored, uint16_t wanted) {
  if (stored == 0 || wanted == 0) return PortMatch::kUnknown;
  return stored == wanted ? PortMatch::kSame : PortMatch::kNone;
}

// The first record of that user, server, port and project (see MatchPorts), if any.
std::optional<size_t> FindRecord(const RegisteredProjects::Records& records, const ProjectIDs& wanted) {
  std::optional<size_t> unknownPort;
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].descriptor == nullptr) continue;
    const ProjectIDs ids = IDsOf(*records[i].descriptor);
    if (ids.project != wanted.project || ids.user != wanted.user) continue;
    const PortMatch port = MatchPorts(ids.port, wanted.port);
    if (port == PortMatch::kNone || (port == PortMatch::kUnknown && unknownPort.has_value())) continue;
    // The server comparison may ask the name service: it comes last.
    if (!SameServer(ids.server, wanted.server)) continue;
    if (port == PortMatch::kSame) return i;
    unknownPort = i;
  }
  return unknownPort;
}

// Reads the descriptor of a cache folder; null for a folder that is not a readable cache.
std::unique_ptr<CachedProjectInfo> ReadCache(const IO::Folder::Entry& entry) {
  if (!entry.isFolder || !CachedProjectInfo::CachedProjectInfoExist(entry.location)) return nullptr;
  try {
    return std::make_unique<CachedProjectInfo>(entry.location);
  } catch (const Core::FileException&) {
    return nullptr;
  }
}

// Looks at the descriptor file once (relative to the cache parent held open, when it could be opened): whether
// it is there, reading it again when it changed.
bool RefreshDescriptor(CachedProjectInfo& descriptor, const IO::OpenFolder& parent) {
  return parent.GetStatus() == 0 ? descriptor.Refresh(parent) : descriptor.Refresh();
}

// Hashes a cache folder by its own name, which location equality compares exactly.
struct FolderHash {
  size_t operator()(const IO::Location& folder) const {
    const uint32_t names = folder.GetLocalLength();
    return names > 0 ? folder.GetLocalName(names - 1).GetText().GenerateHashValue() : 0;
  }
};

// The records' cache folders, each with the first record of that folder, so that a refresh finds a folder's
// record without walking the register for every folder it meets. The keys are the descriptors' own
// locations, which stay where they are while records are added.
using FolderIndex =
    std::unordered_map<std::reference_wrapper<const IO::Location>, size_t, FolderHash, std::equal_to<IO::Location>>;

FolderIndex IndexByFolder(const RegisteredProjects::Records& records) {
  FolderIndex index;
  index.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].descriptor != nullptr) index.emplace(records[i].descriptor->GetCacheFolder(), i);
  }
  return index;
}

}  // namespace

const int32_t RegisteredProjects::Synchronizer::kLockWaitMs =
    Orvane::Server::Configurator::Core::ConfiguratorAgent::kLockWaitMs;

RegisteredProjects& RegisteredProjects::mSingleton = projectRegister.Get();
RegisteredProjects& registeredProjects = RegisteredProjects::mSingleton;

RegisteredProjects::CacheInfoRecord::CacheInfoRecord(const CacheInfoRecord& other)
    : mark(other.mark), watch(other.watch) {
  if (other.descriptor != nullptr) descriptor = std::make_unique<CachedProjectInfo>(*other.descriptor);
}

RegisteredProjects::CacheInfoRecord& RegisteredProjects::CacheInfoRecord::operator=(const CacheInfoRecord& other) {
  if (this == &other) return *this;
  CacheInfoRecord copy(other);
  *this = std::move(copy);
  return *this;
}

// --- the data-folder lock

RegisteredProjects::Synchronizer::Synchronizer() {
  if (Holders().empty()) {
    WaitForLock();
    // What other processes changed before we took the lock: a locked register trusts memory from now on.
    mSingleton.RefreshData(/*force=*/true, nullptr);
  }
  Holders().push_back(this);
}

RegisteredProjects::Synchronizer::~Synchronizer() {
  auto& holders = Holders();
  holders.erase(std::remove(holders.begin(), holders.end(), this), holders.end());
  if (holders.empty()) RemoveLock();
}

bool RegisteredProjects::Synchronizer::IsLocked() { return lockFile != nullptr; }

IO::Location RegisteredProjects::Synchronizer::GetLockFileLoc() {
  IO::Location file = Options().GetDataFolder(Holders().empty());
  if (file.IsEmpty() || file.AppendLocalName(kLockFileName) != 0) return IO::Location();
  return file;
}

void RegisteredProjects::Synchronizer::WaitForLock() {
  const IO::Location file = GetLockFileLoc();
  if (file.IsEmpty()) return;  // no data folder yet: nothing to share
  try {
    const OVC::Inner::LockFileWait wait{kLockWaitMs, kLockStepMs, kLockFileAttempts};
    if (OVC::Inner::AcquireLockFile(file, wait, lockFile) == OVC::Inner::LockFileResult::Held) {
      // Another process may have written the options within the second of our last look.
      Options().ForgetModificationTime();
      Options().Refresh();
      return;
    }
  } catch (const QN::InterruptedException&) {
    // Goes on without the lock, as after a wait that expired.
  }
  QN::logger.Write(kWithoutLock, IO::LocationToPath(file));
  Options().Refresh();
}

void RegisteredProjects::Synchronizer::RemoveLock() {
  // Written while other processes still wait, so that the next holder reads it.
  Options().WriteIfDirty();
  lockFile.reset();
}

void RegisteredProjects::Synchronizer::Reset() {
  Holders().clear();
  RemoveLock();
}

// --- data options

void RegisteredProjects::Init(const IO::Location& dataFolder, const QN::UniString& projectCacheFolderName,
                              const QN::UniString& libraryCacheFolderName) {
  // Once each, also when the host sets up again.
  Options().Detach(mSingleton);
  cachedProjectInfoObserver.Detach(mSingleton);
  Options().Attach(mSingleton);
  cachedProjectInfoObserver.Attach(mSingleton);
  Options().SetOptionsFolder(dataFolder);
  Options().SetProjectCacheFolderName(projectCacheFolderName);
  Options().SetLibraryCacheFolderName(libraryCacheFolderName);
}

IO::Location RegisteredProjects::GetOVDataFolder() { return Options().GetDataFolder(!Synchronizer::IsLocked()); }

void RegisteredProjects::SetOVDataFolder(const IO::Location& folder, bool reset) {
  try {
    if (reset) mSingleton.Reset();
    Synchronizer lock;
    Options().SetDataFolder(folder);
  } catch (const std::exception&) {
    // The folder may not have been stored.
  }
}

IO::Location RegisteredProjects::GetMainProjectCacheFolderLocation() {
  return Options().GetProjectCacheFolder(!Synchronizer::IsLocked());
}

IO::Location RegisteredProjects::GetMainLibCacheFolderLocation() {
  return Options().GetLibraryCacheFolder(!Synchronizer::IsLocked());
}

namespace {

OVDataOptions& RefreshedOptions() {
  if (!RegisteredProjects::Synchronizer::IsLocked()) Options().Refresh();
  return Options();
}

template <typename Set>
void SetInLock(Set set) {
  try {
    RegisteredProjects::Synchronizer lock;
    set(Options());
  } catch (const std::exception&) {
    // The value may not have been stored.
  }
}

}  // namespace

bool RegisteredProjects::GetEnableAutoClean() { return RefreshedOptions().GetEnable(); }
int32_t RegisteredProjects::GetPeriodTime() { return RefreshedOptions().GetPeriodTime(); }
int32_t RegisteredProjects::GetLastUsedDays() { return RefreshedOptions().GetLastUsedDays(); }
int32_t RegisteredProjects::GetLastRunTime() { return RefreshedOptions().GetLastRunTime(); }

void RegisteredProjects::SetEnableAutoClean(bool enable) {
  SetInLock([enable](OVDataOptions& options) { options.SetEnable(enable); });
}
void RegisteredProjects::SetPeriodTime(int32_t period) {
  SetInLock([period](OVDataOptions& options) { options.SetPeriodTime(period); });
}
void RegisteredProjects::SetLastUsedDays(int32_t days) {
  SetInLock([days](OVDataOptions& options) { options.SetLastUsedDays(days); });
}
void RegisteredProjects::SetLastRunTime(int32_t time) {
  SetInLock([time](OVDataOptions& options) { options.SetLastRunTime(time); });
}

// --- the register

RegisteredProjects::~RegisteredProjects() {
  cachedProjectInfoObserver.Detach(*this);
  OVDataOptions::Get().Detach(*this);
}

RegisteredProjects::Records& RegisteredProjects::Register() { return cacheRecords.Get(); }

void RegisteredProjects::RefreshData(bool force, const IO::Location* excluded) {
  if (Synchronizer::IsLocked() && !force && refreshed_) return;
  refreshed_ = true;
  Options().Refresh();
  if (Register().empty()) {
    RegisterCaches(excluded);
  } else {
    RefreshCaches(excluded);
  }
}

void RegisteredProjects::RegisterCaches(const IO::Location* excluded) {
  Clear();
  const IO::Folder root(Options().GetProjectCacheFolder(/*refresh=*/false), IO::Folder::CreateOwnerOnlyIfMissing);
  if (root.GetStatus() != 0) return;
  SearchCaches(root.GetLocation(), Register());
  DropRecords(Register(), excluded);
}

void RegisteredProjects::RefreshCaches(const IO::Location* excluded) {
  const IO::Folder root(Options().GetProjectCacheFolder(/*refresh=*/false), IO::Folder::CreateOwnerOnlyIfMissing);
  if (root.GetStatus() != 0) return;
  if (!RefreshChangedCaches(root.GetLocation())) RefreshAllCaches(root);
  DropRecords(Register(), excluded);
  // An excluded folder is no record now, yet no watch tells when it changes: the next refresh looks again.
  if (excluded != nullptr && !excluded->IsEmpty()) watch_.reset();
}

bool RegisteredProjects::RefreshChangedCaches(const IO::Location& root) {
  if (watch_ == nullptr || !(watchedRoot_ == root) || !watch_->Collect()) return false;
  // A folder made, removed or renamed in the parent, or a descriptor file appearing in a folder that had none,
  // changes which folders are caches: only a full refresh finds them.
  if (watch_->HasChanged(rootWatch_)) return false;
  if (std::ranges::any_of(otherFolderWatches_, [this](IO::FolderWatch::Id id) { return watch_->HasChanged(id); }))
    return false;
  Records& records = Register();
  if (std::ranges::any_of(records, [](const CacheInfoRecord& r) { return r.descriptor == nullptr; })) return false;
  std::unique_ptr<IO::OpenFolder> parent;
  for (CacheInfoRecord& record : records) {
    record.mark = false;
    if (!watch_->HasChanged(record.watch)) continue;
    if (parent == nullptr) parent = std::make_unique<IO::OpenFolder>(root);
    // A folder left without its descriptor file: the full refresh drops the record and watches the folder
    // for a file to come back.
    if (!RefreshDescriptor(*record.descriptor, *parent)) return false;
  }
  return true;
}

void RegisteredProjects::RefreshAllCaches(const IO::Folder& root) {
  // Every folder is watched before it is looked at, so that no change after the look goes unreported.
  watch_ = std::make_unique<IO::FolderWatch>();
  watchedRoot_ = root.GetLocation();
  rootWatch_ = watch_->Watch(watchedRoot_);
  otherFolderWatches_.clear();
  Records& records = Register();
  for (CacheInfoRecord& record : records) record.mark = true;
  // Records appended below are never looked for again: the enumeration meets each folder once.
  const FolderIndex byFolder = IndexByFolder(records);
  // Each descriptor file is looked up relative to the folder held open: the system walks two names, not
  // the whole path, for each of possibly thousands of folders.
  const IO::OpenFolder parent(watchedRoot_);
  IO::FolderWatch& watch = *watch_;
  std::vector<IO::FolderWatch::Id>& others = otherFolderWatches_;
  (void)root.Enumerate(
      [&records, &byFolder, &parent, &watch, &others](const IO::Folder::Entry& entry) {
        if (!entry.isFolder) return true;
        const IO::FolderWatch::Id id = watch.Watch(entry.location, CachedProjectInfo::kFileName);
        if (const auto known = byFolder.find(entry.location); known != byFolder.end()) {
          CacheInfoRecord& record = records[known->second];
          record.watch = id;
          if (RefreshDescriptor(*record.descriptor, parent)) {
            record.mark = false;
          } else {
            others.push_back(id);
          }
          return true;
        }
        if (auto read = ReadCache(entry)) {
          records.emplace_back(std::move(read)).watch = id;
        } else {
          others.push_back(id);
        }
        return true;
      },
      IO::Folder::FollowLinks, IO::Folder::Folders);
}

void RegisteredProjects::SearchCaches(const IO::Location& folder, Records& records) {
  const IO::Folder root(folder, IO::Folder::FailIfMissing);
  if (root.GetStatus() != 0) return;
  (void)root.Enumerate(
      [&records](const IO::Folder::Entry& entry) {
        if (auto read = ReadCache(entry)) records.emplace_back(std::move(read));
        return true;
      },
      IO::Folder::FollowLinks, IO::Folder::Folders);
}

void RegisteredProjects::DropRecords(Records& records, const IO::Location* excluded) {
  const bool exclude = excluded != nullptr && !excluded->IsEmpty();
  std::erase_if(records, [&](const CacheInfoRecord& record) {
    return record.mark ||
           (exclude && record.descriptor != nullptr && record.descriptor->GetCacheFolderLocation() == *excluded);
  });
}

unsigned RegisteredProjects::GetCacheDataFolderNum() {
  RefreshData(/*force=*/false, nullptr);
  return static_cast<unsigned>(Register().size());
}

void RegisteredProjects::Reset() {
  Synchronizer::Reset();
  Clear();
  refreshed_ = false;
}

bool RegisteredProjects::GetCacheIndex(const IO::Location& location, size_t& index, bool refreshDescriptor) {
  index = 0;
  if (location.IsEmpty()) return false;
  if (!refreshed_) RefreshData(/*force=*/false, nullptr);
  const std::optional<size_t> found = FindRecord(Register(), IDsOf(location));
  if (!found.has_value()) return false;
  index = *found;
  if (!refreshDescriptor) return true;
  CachedProjectInfo& descriptor = *Register()[index].descriptor;
  if (!CachedProjectInfo::CachedProjectInfoExist(descriptor.GetCacheFolderLocation())) return false;
  descriptor.Refresh();
  return true;
}

CachedProjectInfo* RegisteredProjects::GetCacheInfo(const IO::Location& location, bool refreshDescriptor) {
  size_t index = 0;
  if (!GetCacheIndex(location, index, refreshDescriptor)) return nullptr;
  return Register()[index].descriptor.get();
}

template <typename T, typename Get>
T RegisteredProjects::Ask(const IO::Location& location, T fallback, Get get) {
  try {
    const CachedProjectInfo* descriptor = GetCacheInfo(location, !Synchronizer::IsLocked());
    return descriptor != nullptr ? T(get(*descriptor)) : fallback;
  } catch (const std::exception&) {
    return fallback;
  }
}

template <typename Change>
void RegisteredProjects::ChangeInLock(const IO::Location& location, Change change) {
  try {
    Synchronizer lock;
    CachedProjectInfo* descriptor = GetCacheInfo(location, /*refreshDescriptor=*/false);
    if (descriptor != nullptr) change(*descriptor);
  } catch (const std::exception&) {
    // The descriptor stays as it was.
  }
}

const CachedProjectInfo* RegisteredProjects::GetCachedProjectInfo(const IO::Location& location) {
  return Ask<const CachedProjectInfo*>(location, nullptr, [](const CachedProjectInfo& d) { return &d; });
}

IO::Location RegisteredProjects::GetCacheDataFolder(const IO::Location& location) {
  return Ask(location, IO::Location(), [](const CachedProjectInfo& d) { return d.GetCacheFolderLocation(); });
}

std::unique_ptr<CachedProjectInfo> RegisteredProjects::CreateCachedProjectInfo(const IO::Location& location,
                                                                               bool& isNew) {
  isNew = false;
  try {
    Synchronizer lock;
    size_t index = 0;
    if (GetCacheIndex(location, index, !Synchronizer::IsLocked())) {
      return std::make_unique<CachedProjectInfo>(*Register()[index].descriptor);
    }
    isNew = true;
    const Inner::ProjectConnectionInfo connection(location);
    return std::make_unique<CachedProjectInfo>(connection, Options().GetProjectCacheFolder(/*refresh=*/true));
  } catch (const std::exception&) {
    return nullptr;
  }
}

void RegisteredProjects::RemoveProject(const IO::Location& location) {
  size_t index = 0;
  if (GetCacheIndex(location, index, /*refreshDescriptor=*/false))
    Register().erase(Register().begin() + static_cast<std::ptrdiff_t>(index));
}

void RegisteredProjects::SetExtractedFromTravelPackage(const IO::Location& location, bool extracted) {
  ChangeInLock(location, [extracted](CachedProjectInfo& d) { d.SetExtractedFromTravelPackage(extracted); });
}
void RegisteredProjects::EnableTravelPackageWarningAtClose(const IO::Location& location, bool enable) {
  ChangeInLock(location, [enable](CachedProjectInfo& d) { d.EnableTravelPackageWarningAtClose(enable); });
}
void RegisteredProjects::SetTravelPackageCreated(const IO::Location& location, bool created) {
  ChangeInLock(location, [created](CachedProjectInfo& d) { d.SetTravelPackageCreated(created); });
}
void RegisteredProjects::SetTravelPackageCreationTime(const IO::Location& location, int32_t time) {
  ChangeInLock(location, [time](CachedProjectInfo& d) { d.SetTravelPackageCreationTime(time); });
}
void RegisteredProjects::SetProjectVersion(const IO::Location& location, const QN::UniString& version) {
  ChangeInLock(location, [&version](CachedProjectInfo& d) { d.SetProjectVersion(version); });
}
void RegisteredProjects::SetProjectBuildNum(const IO::Location& location, int32_t buildNumber) {
  ChangeInLock(location, [buildNumber](CachedProjectInfo& d) { d.SetProjectBuildNum(buildNumber); });
}
void RegisteredProjects::ProjectDetached(const IO::Location& location) {
  ChangeInLock(location, [](CachedProjectInfo& d) { d.ProjectDetached(); });
}
void RegisteredProjects::ProjectOpened(const IO::Location& location) {
  ChangeInLock(location, [](CachedProjectInfo& d) { d.SetLastOpenProjectTime(static_cast<int32_t>(TIGetTime())); });
}

bool RegisteredProjects::ExtractedFromTravelPackage(const IO::Location& location) {
  return Ask(location, /*fallback=*/false, [](const CachedProjectInfo& d) { return d.ExtractedFromTravelPackage(); });
}
bool RegisteredProjects::IsEnabledTravelPackageWarningAtClose(const IO::Location& location) {
  return Ask(location, /*fallback=*/false,
             [](const CachedProjectInfo& d) { return d.IsEnabledTravelPackageWarningAtClose(); });
}
bool RegisteredProjects::IsTravelPackageCreated(const IO::Location& location) {
  return Ask(location, /*fallback=*/false, [](const CachedProjectInfo& d) { return d.IsTravelPackageCreated(); });
}
bool RegisteredProjects::IsProjectDetached(const IO::Location& location) {
  return Ask(location, /*fallback=*/false, [](const CachedProjectInfo& d) { return d.IsProjectDetached(); });
}
int32_t RegisteredProjects::GetTravelPackageCreationTime(const IO::Location& location) {
  return Ask(location, 0, [](const CachedProjectInfo& d) { return d.GetTravelPackageCreationTime(); });
}
int32_t RegisteredProjects::GetLastOpenedTime(const IO::Location& location) {
  return Ask(location, 0, [](const CachedProjectInfo& d) { return d.GetLastOpenProjectTime(); });
}
int32_t RegisteredProjects::GetProjectBuildNum(const IO::Location& location) {
  return Ask(location, 0, [](const CachedProjectInfo& d) { return d.GetProjectBuildNum(); });
}
QN::UniString RegisteredProjects::GetProjectVersion(const IO::Location& location) {
  return Ask(location, QN::UniString(), [](const CachedProjectInfo& d) { return d.GetProjectVersion(); });
}

void RegisteredProjects::OVDataFolderChanged() { RefreshData(/*force=*/true, nullptr); }

void RegisteredProjects::ContentWrittenToDisc(const CachedProjectInfo* descriptor) {
  const IO::Location folder = descriptor->GetCacheFolderLocation();
  for (CacheInfoRecord& record : Register()) {
    if (record.descriptor.get() == descriptor) return;
    if (!folder.IsEmpty() && record.descriptor != nullptr && record.descriptor->GetCacheFolderLocation() == folder) {
      *record.descriptor = *descriptor;
      return;
    }
  }
  // A new cache folder enters the register this way.
  RefreshData(/*force=*/true, nullptr);
}

void RegisteredProjects::FillProjects(const Records& records, const QN::UniString& userName,
                                      const QN::UniString& serverName, std::vector<RegisteredProject>& projects,
                                      std::vector<size_t>* recordOfProject) {
  for (size_t i = 0; i < records.size(); ++i) {
    const CachedProjectInfo* descriptor = records[i].descriptor.get();
    if (descriptor == nullptr) continue;
    if (!userName.IsEmpty() && userName != descriptor->GetLoginName()) continue;
    if (!serverName.IsEmpty() && !SameServer(serverName, descriptor->GetServerName())) continue;
    projects.emplace_back(descriptor);
    if (recordOfProject != nullptr) recordOfProject->push_back(i);
  }
}

namespace Inner {

void BuildCacheRecords(const char* row) {
  cacheRecords.Build();
  AtLibraryExit(row, [] { cacheRecords.Destroy(); });
}

void BuildProjectRegister(const char* row) {
  projectRegister.Build();
  AtLibraryExit(row, [] { projectRegister.Destroy(); });
}

void BuildLockHolders(const char* row) {
  lockHolders.Build();
  AtLibraryExit(row, [] { lockHolders.Destroy(); });
}

}  // namespace Inner

}  // namespace OVC
