#pragma once

#include <cstdint>
#include <optional>

#include <IO/Location.hpp>
#include <IO/Name.hpp>
#include <QN/EventSource.hpp>
#include <QN/UniString.hpp>

#include "ProjectAccess/OVDataOptionsObserver.hpp"

namespace OVC {

// The process-wide data options: where the local data folder is (the project and library caches and the
// data-folder lock file live there), the names of the two cache folders in it, and the clean schedule the host
// reads to delete caches nobody uses (the library only stores it). The host reaches them through the static
// functions of OVC::RegisteredProjects.
//
// The file "OVDataOptions.xml" in the folder given to Init, one whole document written by the XML output
// channel (one tab per level):
//   OVDataOptions
//     DataVersion          1 (any value is accepted when read)
//     LocalDataFolderPath  the local data folder as a path text
//     CleanSchedule
//       Enable             bool
//       PeriodTime, LastUsedDays, LastRunTime   signed 32-bit integers (LastRunTime: seconds since 1970)
// An older file names the folder in "LocalDataFolder" (the obsolete location text); it is read and at once
// rewritten in the form above. The in-memory record counts as current while the file's modification time is
// the one taken at the last read or write; readers outside the data-folder lock compare it first.
//
// Failures are shown, not thrown: alert 32006 (with the path) when the file cannot be opened or read, 32005 and
// then 32006 when it cannot be created, 32008 when the document cannot be written. A folder path that names no
// folder of this computer is damage as well. A failed read keeps the fields read before the failure; a failed
// write keeps the previous file. A file that vanished or was emptied after it was read is written again from
// memory at the next refresh, without an alert. A damaged file heals at a refresh: after 3 attempts to read it,
// one alert 32006, the folder given to Init as the local data folder when none was read, and the file written
// again from memory; a damaged file that cannot be written again is not read (or shown) again until it changes.
//
// Thread rules: user-interface thread only.
class OVDataOptions : public QN::EventSource {
 public:
  // "OVDataOptions.xml".
  static const IO::Name kFileName;

  OVDataOptions();
  ~OVDataOptions() override = default;
  OVDataOptions(const OVDataOptions&) = delete;
  OVDataOptions& operator=(const OVDataOptions&) = delete;

  // The process-wide instance, built when the library loads.
  static OVDataOptions& Get();

  // Writes the whole file; false after the alerts above.
  bool Write();
  // Reads the whole file; false after alert 32006 (a missing file is one).
  bool Read();
  // Reads the file again when its modification time changed (up to 3 attempts); writes it again from memory
  // when it vanished or is empty. Tells the observers when the local data folder changed.
  void Refresh();
  // The set-up step of Init: creates `folder` and makes "OVDataOptions.xml" in it the options file. An
  // existing non-empty file is read and decides where the local data folder is; otherwise the folder itself
  // becomes the local data folder and a new file is written.
  void SetOptionsFolder(const IO::Location& folder);

  IO::Location GetDataFolder(bool refresh);
  // Stores a different folder, writes the file and tells the observers; an equal one changes nothing.
  void SetDataFolder(const IO::Location& folder);
  // Store the name and create that folder in the local data folder (when there is one). That folder and the
  // project cache folders in it that other users may write are made private (Base/LocalFiles.hpp).
  void SetProjectCacheFolderName(const QN::UniString& name);
  void SetLibraryCacheFolderName(const QN::UniString& name);
  // The local data folder with the name appended; empty without a local data folder.
  IO::Location GetProjectCacheFolder(bool refresh);
  IO::Location GetLibraryCacheFolder(bool refresh);
  void NotifyDataFolderChanged();

  void Attach(OVDataOptionsObserver& observer) { QN::EventSource::Attach(observer); }
  void Detach(OVDataOptionsObserver& observer) { QN::EventSource::Detach(observer); }

  // The clean schedule. A setter given a different value stores it and marks the record dirty; the owner of
  // the data-folder lock writes a dirty record (WriteIfDirty).
  bool GetEnable() const { return enable_; }
  int32_t GetPeriodTime() const { return periodTime_; }
  int32_t GetLastUsedDays() const { return lastUsedDays_; }
  int32_t GetLastRunTime() const { return lastRunTime_; }
  void SetEnable(bool enable) { Assign(enable_, enable); }
  void SetPeriodTime(int32_t days) { Assign(periodTime_, days); }
  void SetLastUsedDays(int32_t days) { Assign(lastUsedDays_, days); }
  void SetLastRunTime(int32_t time) { Assign(lastRunTime_, time); }
  bool IsDirty() const { return dirty_; }
  void WriteIfDirty();

  // Forgets the stored modification time, so that the next Refresh reads the file.
  void ForgetModificationTime() { storedModificationTime_ = 0; }
  const IO::Location& GetOptionsFile() const { return optionsFile_; }

 private:
  template <typename T>
  void Assign(T& field, const T& value) {
    if (field == value) return;
    field = value;
    dirty_ = true;
  }
  // Never creates the file.
  bool HasContent() const;
  bool GetFileModificationTime(int32_t& time) const;
  // Takes the file's modification time as the current one and clears dirty.
  void StoreModificationTime();
  // Read without an alert; on a failure to be shown, `failedPath` holds the path the failure names (maybe
  // empty).
  bool TryRead(std::optional<QN::UniString>& failedPath);
  void ShowOpeningAlert(const QN::UniString& failedPath) const;
  // After a refresh could not read the file: one alert, the folder given to Init when no data folder was
  // read, and the file written again from memory.
  void Heal(const std::optional<QN::UniString>& failedPath);
  void ReadDocument(bool& oldForm);
  void WriteDocument();
  // Appends `name` to the local data folder; empty when either is empty.
  IO::Location CacheFolder(const QN::UniString& name, bool refresh);
  void MakeCacheFolder(const QN::UniString& name);

  IO::Location optionsFile_;
  IO::Location dataFolder_;
  int32_t storedModificationTime_ = 0;
  int32_t damagedModificationTime_ = 0;  // of a damaged file that could not be written again
  bool enable_ = true;
  int32_t periodTime_ = 30;
  int32_t lastUsedDays_ = 30;
  int32_t lastRunTime_;
  bool dirty_ = false;
  QN::UniString libraryCacheFolderName_;
  QN::UniString projectCacheFolderName_;
};

namespace Inner {
// The load-order rows of the data options (LibraryLoad.cpp).
void BuildDataOptions(const char* row);
}  // namespace Inner

}  // namespace OVC
