#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <IO/Folder.hpp>
#include <IO/FolderWatch.hpp>
#include <IO/Location.hpp>
#include <QN/Array.hpp>
#include <QN/UniString.hpp>

#include "Base/LoadTimeObject.hpp"
#include "ProjectAccess/CachedProjectInfo.hpp"
#include "ProjectAccess/CachedProjectInfoObserver.hpp"
#include "ProjectAccess/OVDataOptionsObserver.hpp"
#include "ProjectAccess/RegisteredProject.hpp"

namespace OVC {

// The process-wide register of the project cache folders: every folder directly inside the project-cache
// folder of the local data folder that holds a "CacheInfo.xml" (see CachedProjectInfo) is one registered
// project, held as its descriptor. It answers whether a project location has a cache and what the cache
// knows, lists the cached projects of a user or server, and hands out descriptors for project connections.
// Its static functions set up and give out the data options (OVDataOptions).
//
// Several processes share the data folder. Every change runs inside the data-folder lock (Synchronizer),
// whose outermost scope re-reads the register from disk once it holds the lock; readers outside the lock
// re-read from disk (the register at GetCacheDataFolderNum and iterators, the found descriptor at each
// lookup), readers inside it trust memory. A refresh of the register walks every cache folder only when the
// cache parent changed (a folder made, removed or renamed in it) or a folder without a descriptor file
// changed; otherwise it looks only at the descriptor files the system reported changed since (IO::FolderWatch),
// and where no watch could be made it looks each time. A project is found by its descriptor's login name, server,
// port and project name (names compared with case, the server through the client base, so an alias or
// address of the same server matches). The port tells apart the modules of one server host, which share one
// user store and may hold projects of one name; a port of 0 on either side (a descriptor stored with port 0)
// is unknown and matches any, after a descriptor of exactly that port. A lookup never reads the client
// settings. The per-project functions swallow
// every failure: getters then give false, 0 or empty, setters change nothing.
//
// Thread rules: user-interface thread only.
class RegisteredProjects : public OVDataOptionsObserver, public CachedProjectInfoObserver {
 public:
  // One registered folder: its descriptor (owned; copies are deep), a refresh's mark and the register's watch
  // on its folder (meaningful only in the register itself).
  struct CacheInfoRecord {
    bool mark = false;
    std::unique_ptr<CachedProjectInfo> descriptor;
    IO::FolderWatch::Id watch = IO::FolderWatch::kNone;

    CacheInfoRecord() = default;
    explicit CacheInfoRecord(std::unique_ptr<CachedProjectInfo> read) : descriptor(std::move(read)) {}
    CacheInfoRecord(const CacheInfoRecord& other);
    CacheInfoRecord& operator=(const CacheInfoRecord& other);
    CacheInfoRecord(CacheInfoRecord&&) = default;
    CacheInfoRecord& operator=(CacheInfoRecord&&) = default;
  };
  using Records = std::vector<CacheInfoRecord>;

  // The data-folder lock between processes, held for the lifetime of the object (on the stack). Nested
  // objects of one process share one lock: the outermost takes it (waiting in 50 ms steps while another
  // process holds it, at most kLockWaitMs of clock time) and then re-reads the data options and the register;
  // the last one to go writes the changed clean schedule and releases it. The lock is an exclusive lock on
  // the file "@DataOptions.Lock" in the local data folder; the file stays, and a process that dies releases
  // its lock. When the wait expires, the lock file cannot be made 10 times or the wait is interrupted, the
  // scope goes on without the lock (IsLocked false, readers re-read from disk) after one log line: nothing
  // is refused.
  //
  // Thread rules: user-interface thread only.
  class Synchronizer {
   public:
    // The longest wait for another process's lock, in clock time; as long as the other inter-process locks
    // of the library wait.
    static const int32_t kLockWaitMs;

    Synchronizer();
    ~Synchronizer();
    Synchronizer(const Synchronizer&) = delete;
    Synchronizer& operator=(const Synchronizer&) = delete;

    // This process holds the lock.
    static bool IsLocked();

   private:
    friend class RegisteredProjects;
    static void WaitForLock();
    // Writes a changed clean schedule, then releases the lock (when held).
    static void RemoveLock();
    static IO::Location GetLockFileLoc();
    // Forgets every scope and releases the lock; only RegisteredProjects::Reset calls it.
    static void Reset();
  };

  // Compared with by the iterators: `it != nullptr` while not at the end.
  struct X;

  // Iterates over the registered projects, or over the cache folders found in the given folders (private
  // records, the register untouched), keeping those of a login name and a server when given. Copies are
  // deep: a copy with private records views its own records and outlives its source.
  template <typename View>
  class BasicIterator {
   public:
    explicit BasicIterator(const QN::UniString& userName = QN::UniString(),
                           const QN::UniString& serverName = QN::UniString(),
                           const QN::Array<IO::Location>* folders = nullptr);
    BasicIterator(const BasicIterator& other) { *this = other; }
    BasicIterator& operator=(const BasicIterator& other);
    ~BasicIterator() = default;

    View& operator*() const { return projects_[position_]; }
    View* operator->() const { return &projects_[position_]; }
    void operator++() { Advance(); }
    void operator++(int) { Advance(); }
    bool operator==(const X*) const { return position_ >= projects_.size(); }
    bool operator!=(const X*) const { return position_ < projects_.size(); }

   private:
    void Advance() {
      if (position_ < projects_.size()) ++position_;
    }

    Records records_;
    std::vector<size_t> recordOfProject_;  // for private records: which record each project views
    mutable std::vector<RegisteredProject> projects_;
    size_t position_ = 0;
  };
  using ProjectIterator = BasicIterator<RegisteredProject>;
  using ProjectConstIterator = BasicIterator<const RegisteredProject>;

  // Data options (see OVDataOptions). Init attaches the register, sets the options folder up and creates the
  // two cache folders in the local data folder.
  static void Init(const IO::Location& dataFolder, const QN::UniString& projectCacheFolderName,
                   const QN::UniString& libraryCacheFolderName);
  static IO::Location GetOVDataFolder();
  // With reset, forgets the register and the lock first; then stores the folder inside the lock.
  static void SetOVDataFolder(const IO::Location& folder, bool reset);
  static IO::Location GetMainProjectCacheFolderLocation();
  static IO::Location GetMainLibCacheFolderLocation();
  static bool GetEnableAutoClean();
  static int32_t GetPeriodTime();
  static int32_t GetLastUsedDays();
  static int32_t GetLastRunTime();
  // Inside the lock; the file is written when the outermost scope ends.
  static void SetEnableAutoClean(bool enable);
  static void SetPeriodTime(int32_t period);
  static void SetLastUsedDays(int32_t days);
  static void SetLastRunTime(int32_t time);

  // Brings the register up to date with the disk; inside the lock only when forced or never read. The record
  // of `excluded` (when given) is dropped.
  void RefreshData(bool force, const IO::Location* excluded);
  unsigned GetCacheDataFolderNum();
  void Reset();

  // By project location. GetCachedProjectInfo gives the register's own descriptor (null when not found).
  const CachedProjectInfo* GetCachedProjectInfo(const IO::Location& location);
  IO::Location GetCacheDataFolder(const IO::Location& location);
  // A copy of the registered descriptor (isNew false), or a new cache folder with its descriptor (isNew
  // true), which enters the register when it is first written; null when neither could be made.
  std::unique_ptr<CachedProjectInfo> CreateCachedProjectInfo(const IO::Location& location, bool& isNew);
  // Drops the record; nothing on disk changes.
  void RemoveProject(const IO::Location& location);
  void SetExtractedFromTravelPackage(const IO::Location& location, bool extracted);
  void EnableTravelPackageWarningAtClose(const IO::Location& location, bool enable);
  void SetTravelPackageCreated(const IO::Location& location, bool created);
  void SetTravelPackageCreationTime(const IO::Location& location, int32_t time);
  void SetProjectVersion(const IO::Location& location, const QN::UniString& version);
  void SetProjectBuildNum(const IO::Location& location, int32_t buildNumber);
  void ProjectDetached(const IO::Location& location);
  void ProjectOpened(const IO::Location& location);
  bool ExtractedFromTravelPackage(const IO::Location& location);
  bool IsEnabledTravelPackageWarningAtClose(const IO::Location& location);
  bool IsTravelPackageCreated(const IO::Location& location);
  bool IsProjectDetached(const IO::Location& location);
  int32_t GetTravelPackageCreationTime(const IO::Location& location);
  int32_t GetLastOpenedTime(const IO::Location& location);
  int32_t GetProjectBuildNum(const IO::Location& location);
  QN::UniString GetProjectVersion(const IO::Location& location);

  void OVDataFolderChanged() override;
  void ContentWrittenToDisc(const CachedProjectInfo* descriptor) override;

  static RegisteredProjects& mSingleton;

 private:
  friend class Inner::LoadTimeObject<RegisteredProjects>;
  RegisteredProjects() = default;
  ~RegisteredProjects() override;

  static Records& Register();
  // Forgets every record, and with them what the last full refresh watched.
  void Clear() {
    Register().clear();
    watch_.reset();
  }
  void RegisterCaches(const IO::Location* excluded);
  void RefreshCaches(const IO::Location* excluded);
  bool RefreshChangedCaches(const IO::Location& root);
  void RefreshAllCaches(const IO::Folder& root);
  // Appends the records of the cache folders directly inside `folder` (which must exist).
  static void SearchCaches(const IO::Location& folder, Records& records);
  static void DropRecords(Records& records, const IO::Location* excluded);
  bool GetCacheIndex(const IO::Location& location, size_t& index, bool refreshDescriptor);
  CachedProjectInfo* GetCacheInfo(const IO::Location& location, bool refreshDescriptor);
  // The found descriptor's answer, or `fallback` when not found or on any failure.
  template <typename T, typename Get>
  T Ask(const IO::Location& location, T fallback, Get get);
  // Changes the found descriptor inside the lock; failures swallowed.
  template <typename Change>
  void ChangeInLock(const IO::Location& location, Change change);
  // The projects of `records` of that user and server, in order.
  static void FillProjects(const Records& records, const QN::UniString& userName, const QN::UniString& serverName,
                           std::vector<RegisteredProject>& projects, std::vector<size_t>* recordOfProject);

  bool refreshed_ = false;
  // What the last full refresh watched: the cache parent, each record's folder (in its record) and every other
  // folder in the parent. Null when the next refresh has to look at everything.
  std::unique_ptr<IO::FolderWatch> watch_;
  IO::Location watchedRoot_;
  IO::FolderWatch::Id rootWatch_ = IO::FolderWatch::kNone;
  std::vector<IO::FolderWatch::Id> otherFolderWatches_;
};

// The process-wide register: RegisteredProjects::mSingleton.
extern RegisteredProjects& registeredProjects;

namespace Inner {
// The load-order rows of the register (LibraryLoad.cpp).
void BuildCacheRecords(const char* row);
void BuildProjectRegister(const char* row);
void BuildLockHolders(const char* row);
}  // namespace Inner

template <typename View>
RegisteredProjects::BasicIterator<View>::BasicIterator(const QN::UniString& userName, const QN::UniString& serverName,
                                                       const QN::Array<IO::Location>* folders) {
  if (folders == nullptr) {
    mSingleton.RefreshData(/*force=*/false, nullptr);
    FillProjects(Register(), userName, serverName, projects_, nullptr);
    return;
  }
  for (const IO::Location& folder : *folders) SearchCaches(folder, records_);
  FillProjects(records_, userName, serverName, projects_, &recordOfProject_);
}

template <typename View>
RegisteredProjects::BasicIterator<View>& RegisteredProjects::BasicIterator<View>::operator=(
    const BasicIterator& other) {
  if (this == &other) return *this;
  records_ = other.records_;
  recordOfProject_ = other.recordOfProject_;
  projects_ = other.projects_;
  position_ = other.position_;
  // Views of private records point into this iterator's own copies.
  for (size_t i = 0; i < recordOfProject_.size(); ++i) {
    projects_[i] = RegisteredProject(records_[recordOfProject_[i]].descriptor.get());
  }
  return *this;
}

}  // namespace OVC
