/*
 * Keeps one in-memory record of the local data folder and the clean schedule in step with an XML
 * options file. SetOptionsFolder has to come first, because without an options file each write
 * fails. After that, Refresh compares modification times and reads the file only when they differ,
 * while Write stores the whole record and takes the new time. Heal repairs the state when reading
 * keeps failing, and observers hear of a changed data folder only after memory has been updated.
 */
#include "ProjectAccess/OVDataOptions.hpp"

#include <optional>

#include <IO/Errors.hpp>
#include <IO/File.hpp>
#include <IO/FileSystem.hpp>
#include <QN/Clock.hpp>
#include <QN/String.hpp>
#include <QN/XMLIChannel.hpp>
#include <QN/XMLOChannel.hpp>

#include "Base/FileException.hpp"
#include "Base/LibraryExitList.hpp"
#include "Base/LoadTimeObject.hpp"
#include "Base/LocalFiles.hpp"
#include "Base/UIUtilities.hpp"
#include "Base/XMLOChannelFile.hpp"
#include "ServerAccess/SettingsChannelResults.hpp"

namespace OVC {

namespace {

namespace Core = Orvane::Server::ManagementTool::Core;
using Core::CheckRead;
using Core::CheckWritten;

constexpr int16_t kOpeningErrorAlert = 32006;
constexpr int16_t kWritingErrorAlert = 32008;
constexpr uint16_t kDataVersion = 1;
constexpr int kReadAttempts = 3;

// WriteDocument and ReadDocument share these names, so changing one makes the files already on
// disk unreadable.
const QN::UniString kRoot(u"OVDataOptions");
const QN::UniString kDataVersionName(u"DataVersion");
const QN::UniString kDataFolderPath(u"LocalDataFolderPath");
const QN::UniString kOldDataFolder(u"LocalDataFolder");
const QN::UniString kCleanSchedule(u"CleanSchedule");
const QN::UniString kEnable(u"Enable");
const QN::UniString kPeriodTime(u"PeriodTime");
const QN::UniString kLastUsedDays(u"LastUsedDays");
const QN::UniString kLastRunTime(u"LastRunTime");

// The holder is constant-initialised and so exists before any dynamic initialisation runs, but Get
// may be used only between BuildDataOptions and the library's exit.
constinit Inner::LoadTimeObject<OVDataOptions> dataOptions;

void ShowFileAlert(int16_t alert, const Core::FileException& failure, const IO::Location& file) {
  QN::UniString path = Inner::GetFileExceptionPath(failure);
  if (path.IsEmpty()) path = IO::LocationToPath(file);
  LibResAlertParam(alert, QN::String(path).ToCStr(), nullptr, nullptr, nullptr);
}

}  // namespace

const IO::Name OVDataOptions::kFileName("OVDataOptions.xml");

void OVDataOptionsObserver::OVDataFolderChanged() {}

OVDataOptions::OVDataOptions() : lastRunTime_(static_cast<int32_t>(TIGetTime())) {}

OVDataOptions& OVDataOptions::Get() { return dataOptions.Get(); }

// The modification time is taken only after the whole document went out. A failed write therefore
// leaves dirty_ as it was, and WriteIfDirty tries again later.
bool OVDataOptions::Write() {
  try {
    WriteDocument();
    StoreModificationTime();
    return true;
  } catch (const Core::FileOpenningError& e) {
    ShowFileAlert(kOpeningErrorAlert, e, optionsFile_);
  } catch (const Core::ErrorWritingFile& e) {
    ShowFileAlert(kWritingErrorAlert, e, optionsFile_);
  } catch (const std::exception&) {
    // Nothing to show beyond what the channel showed.
  }
  return false;
}

void OVDataOptions::WriteDocument() {
  if (optionsFile_.IsEmpty()) throw Core::FileOpenningError(optionsFile_);
  Inner::XMLOChannelFile output(optionsFile_, Inner::FileAccess::OwnerOnly);
  QN::XMLOChannel* channel = output.Create();
  if (channel == nullptr) throw Core::FileOpenningError(optionsFile_);
  try {
    QN::UniString path;
    (void)dataFolder_.ToPath(path);
    CheckWritten(channel->StartDocument());
    CheckWritten(channel->StartElement(kRoot));
    CheckWritten(channel->WriteUInt16(kDataVersionName, kDataVersion));
    CheckWritten(channel->WriteText(kDataFolderPath, path));
    CheckWritten(channel->StartElement(kCleanSchedule));
    CheckWritten(channel->WriteBool(kEnable, enable_));
    CheckWritten(channel->WriteInt32(kPeriodTime, periodTime_));
    CheckWritten(channel->WriteInt32(kLastUsedDays, lastUsedDays_));
    CheckWritten(channel->WriteInt32(kLastRunTime, lastRunTime_));
    CheckWritten(channel->EndElement());
    CheckWritten(channel->EndElement());
    CheckWritten(channel->EndDocument());
  } catch (const Core::ErrorWritingFile&) {
    // Thrown anew with the options file, so that the alert in Write can name the path.
    throw Core::ErrorWritingFile(optionsFile_);
  }
}

bool OVDataOptions::Read() {
  std::optional<QN::UniString> failedPath;
  if (TryRead(failedPath)) return true;
  if (failedPath) ShowOpeningAlert(*failedPath);
  return false;
}

// Only a FileException fills failedPath. Any other failure returns false with failedPath
// untouched, so the callers show nothing for it.
bool OVDataOptions::TryRead(std::optional<QN::UniString>& failedPath) {
  bool oldForm = false;
  try {
    ReadDocument(oldForm);
  } catch (const Core::FileException& e) {
    failedPath = Inner::GetFileExceptionPath(e);
    return false;
  } catch (const std::exception&) {
    return false;
  }
  StoreModificationTime();
  // The rewrite takes its own modification time. Its result is ignored because the record has been
  // read either way.
  if (oldForm) Write();
  return true;
}

void OVDataOptions::ShowOpeningAlert(const QN::UniString& failedPath) const {
  const QN::UniString path = failedPath.IsEmpty() ? IO::LocationToPath(optionsFile_) : failedPath;
  LibResAlertParam(kOpeningErrorAlert, QN::String(path).ToCStr(), nullptr, nullptr, nullptr);
}

// Elements are read in the order WriteDocument writes them, straight into the fields, so a failure
// midway keeps the new values read up to that point.
void OVDataOptions::ReadDocument(bool& oldForm) {
  Core::ReadSettingsFile(optionsFile_, [this, &oldForm](QN::XMLIChannel* channel) {
    uint16_t version = 0;
    CheckRead(channel->EnterElement(kRoot));
    CheckRead(channel->ReadUInt16(kDataVersionName, version));
    QN::UniString next;
    (void)channel->GetNextElementName(next);
    QN::UniString text;
    IO::Location folder;
    // The element after the version tells the two forms apart: a path text, or else the obsolete
    // location text, which sets oldForm.
    if (next == kDataFolderPath) {
      CheckRead(channel->ReadText(kDataFolderPath, text));
      folder.Set(text);
    } else {
      CheckRead(channel->ReadText(kOldDataFolder, text));
      folder.SetObsolete(text);
      oldForm = true;
    }
    // A text that names no folder of this computer is damage like any other.
    if (!folder.IsLocalPath() || folder.IsEmpty()) throw Core::ErrorReadingFile();
    dataFolder_ = folder;
    (void)channel->EnterElement(kCleanSchedule);
    CheckRead(channel->ReadBool(kEnable, enable_));
    CheckRead(channel->ReadInt32(kPeriodTime, periodTime_));
    CheckRead(channel->ReadInt32(kLastUsedDays, lastUsedDays_));
    CheckRead(channel->ReadInt32(kLastRunTime, lastRunTime_));
  });
}

// A stored time of 0 means that no file state is known, which skips the first block and goes on to
// the read. Otherwise a missing or empty file is written from memory, and an unchanged time ends
// the refresh.
void OVDataOptions::Refresh() {
  if (storedModificationTime_ != 0) {
    int32_t time = 0;
    // Vanished or emptied since it was read or written: what memory holds is the latest state.
    if (!GetFileModificationTime(time) || !HasContent()) {
      IO::Location folder = optionsFile_;
      // The folder may have vanished together with the file, so it is created again before the
      // write.
      folder.DeleteLastLocalName();
      IO::fileSystem.CreateFolderTree(folder, IO::EntryAccess::OwnerOnly);
      Write();
      return;
    }
    if (time == storedModificationTime_) return;
  }
  int32_t time = 0;
  // The same damaged file is not read (and shown) again until it changes, also after ForgetModificationTime.
  if (damagedModificationTime_ != 0 && GetFileModificationTime(time) && time == damagedModificationTime_) return;
  // Kept for comparison after the read or the healing, since either may replace the folder.
  const IO::Location before = dataFolder_;
  bool read = false;
  std::optional<QN::UniString> failedPath;
  for (int attempt = 0; attempt < kReadAttempts && !read; ++attempt) read = TryRead(failedPath);
  if (!read) Heal(failedPath);
  if (!(dataFolder_ == before)) NotifyDataFolderChanged();
}

void OVDataOptions::Heal(const std::optional<QN::UniString>& failedPath) {
  if (failedPath) ShowOpeningAlert(*failedPath);
  if (!dataFolder_.IsLocalPath() || dataFolder_.IsEmpty()) {
    // The options file's own folder serves as the data folder: the path without its last name.
    dataFolder_ = optionsFile_;
    dataFolder_.DeleteLastLocalName();
  }
  // A successful write has already reset the damaged time to 0 through StoreModificationTime; only
  // a failed one records which state of the file not to read again.
  if (!Write()) (void)GetFileModificationTime(damagedModificationTime_);
}

void OVDataOptions::SetOptionsFolder(const IO::Location& folder) {
  IO::fileSystem.CreateFolderTree(folder, IO::EntryAccess::OwnerOnly);
  IO::Location file = folder;
  // Leaves everything unchanged when the name cannot be appended or the file is already the
  // options file, so a repeated call with the same folder does nothing more.
  if (file.AppendLocalName(kFileName) != 0 || file == optionsFile_) return;
  optionsFile_ = file;
  if (HasContent()) {
    // With 0 here Refresh cannot take its branch for vanished files and goes on to read the new
    // file.
    storedModificationTime_ = 0;
    // The file decides; a damaged one that names no folder leaves the folder given here.
    dataFolder_ = IO::Location();
    Refresh();
    return;
  }
  dataFolder_ = folder;
  Write();
  NotifyDataFolderChanged();
}

IO::Location OVDataOptions::GetDataFolder(bool refresh) {
  if (refresh) Refresh();
  return dataFolder_;
}

// Observers are told even when the write failed, because memory already holds the new folder.
void OVDataOptions::SetDataFolder(const IO::Location& folder) {
  if (folder == dataFolder_) return;
  dataFolder_ = folder;
  Write();
  NotifyDataFolderChanged();
}

void OVDataOptions::SetProjectCacheFolderName(const QN::UniString& name) {
  projectCacheFolderName_ = name;
  MakeCacheFolder(name);
}

void OVDataOptions::SetLibraryCacheFolderName(const QN::UniString& name) {
  libraryCacheFolderName_ = name;
  MakeCacheFolder(name);
}

void OVDataOptions::MakeCacheFolder(const QN::UniString& name) {
  // Refreshes first, so the cache folder is made below the data folder the file names now. Without
  // a data folder nothing is created, and the stored name waits for later calls.
  const IO::Location folder = CacheFolder(name, /*refresh=*/true);
  if (folder.IsEmpty()) return;
  IO::fileSystem.CreateFolderTree(folder, IO::EntryAccess::OwnerOnly);
  // One cache folder per project below it, each the user's alone, as made by CachedProjectInfo. The local data
  // folder is the user's choice, links in its path included.
  IO::Location dataFolder = folder;
  if (dataFolder.DeleteLastLocalName() == IO::Error::NoError) {
    Core::MakeFoldersPrivate(dataFolder, folder, /*levelsBelow=*/1);
  }
}

IO::Location OVDataOptions::GetProjectCacheFolder(bool refresh) {
  return CacheFolder(projectCacheFolderName_, refresh);
}

IO::Location OVDataOptions::GetLibraryCacheFolder(bool refresh) {
  return CacheFolder(libraryCacheFolderName_, refresh);
}

IO::Location OVDataOptions::CacheFolder(const QN::UniString& name, bool refresh) {
  IO::Location folder = GetDataFolder(refresh);
  // The tests run from left to right, so nothing is appended when the folder or the name is empty.
  // A failed append gives an empty location too, never the bare data folder.
  if (folder.IsEmpty() || name.IsEmpty() || folder.AppendLocalName(IO::Name(name)) != 0) return IO::Location();
  return folder;
}

void OVDataOptions::NotifyDataFolderChanged() {
  NotifyObservers<OVDataOptionsObserver>([](OVDataOptionsObserver& observer) { observer.OVDataFolderChanged(); });
}

void OVDataOptions::WriteIfDirty() {
  if (dirty_) Write();
}

// A file that cannot be opened or measured counts as having no content, just like one of length 0.
bool OVDataOptions::HasContent() const {
  uint64_t length = 0;
  IO::File file(optionsFile_, IO::File::FailIfMissing);
  return file.GetStatus() == 0 && file.GetDataLength(length) == 0 && length != 0;
}

bool OVDataOptions::GetFileModificationTime(int32_t& time) const {
  time = 0;
  IO::File file(optionsFile_, IO::File::FailIfMissing);
  int64_t modified = 0;
  if (file.GetStatus() != 0 || file.GetModificationTime(modified) != 0) return false;
  // Stored and freshly read times both pass through this narrowing, so they stay comparable.
  time = static_cast<int32_t>(modified);
  return true;
}

void OVDataOptions::StoreModificationTime() {
  int32_t time = 0;
  (void)GetFileModificationTime(time);
  // When the time cannot be read this stores 0, which makes the next Refresh read the file.
  storedModificationTime_ = time;
  damagedModificationTime_ = 0;
  dirty_ = false;
}

namespace Inner {

void BuildDataOptions(const char* row) {
  dataOptions.Build();
  // The destruction is registered only after the build, so the exit list never destroys an
  // instance that was not built.
  AtLibraryExit(row, [] { dataOptions.Destroy(); });
}

}  // namespace Inner

}  // namespace OVC
