/*
 * Keeps the descriptor of a locally cached project in memory and in an XML file inside its cache
 * folder. Setters change a field and write the file at once, or mark a write as pending while an
 * update batch is open. Several processes may share the file, so a write takes a named semaphore,
 * reads the file again and lays this object's changes over it. Those changes are the differences
 * between fields_ and onDisk_, the state last read or written. Refresh compares file stamps to
 * notice another writer's change. Passwords are not in the file; they go through the user
 * settings, keyed by login and server.
 */
#include "ProjectAccess/CachedProjectInfo.hpp"

#include <IO/Errors.hpp>
#include <IO/File.hpp>
#include <IO/FileSystem.hpp>
#include <IO/Folder.hpp>
#include <IO/OpenFolder.hpp>
#include <IO/Socket/HostName.hpp>
#include <QN/NamedSemaphore.hpp>
#include <QN/String.hpp>
#include <QN/ThreadChecker.hpp>
#include <QN/XMLIChannel.hpp>
#include <QN/XMLOChannel.hpp>
#include <QNXML/XmlText.hpp>

#include "Base/FileException.hpp"
#include "Base/LocalFiles.hpp"
#include "Base/UIUtilities.hpp"
#include "Base/XMLElementTree.hpp"
#include "Base/XMLOChannelFile.hpp"
#include "Configurator/ConfiguratorAgent.hpp"
#include "ProjectAccess/CachedProjectInfoObserver.hpp"
#include "ServerAccess/OrvaneInfo.hpp"
#include "ServerAccess/SettingsChannelResults.hpp"

namespace OVC {

namespace {

namespace Core = Orvane::Server::ManagementTool::Core;
using Core::CheckRead;
using Core::CheckWritten;

// File alerts for a descriptor that could not be opened and for one that could not be written.
constexpr int16_t kOpeningErrorAlert = 31036;
constexpr int16_t kWritingErrorAlert = 31037;
// Decides what ReadDocument expects: the login name from 1, colours and forced offline from 2, the
// category from 3, open time and travel package data from 5, project version, build and detached
// from 6. A new element needs a higher version, a branch there and an entry in kElements.
constexpr uint16_t kDataVersion = 6;
// Counted in UTF-16 units, before the byte limit below is applied.
constexpr size_t kMostFolderNameUnits = 128;
// File systems hold 255 bytes of a name; the file library's unused variant adds up to 6 (" 99999").
constexpr size_t kMostFolderNameBytes = 255 - 6;

const QN::UniString kRoot(u"Cache");
const QN::UniString kDataVersionName(u"DataVersion");
const QN::UniString kLoginName(u"LoginName");
const QN::UniString kUserName(u"UserName");
const QN::UniString kUserId(u"UserId");
const QN::UniString kProjectName(u"ProjectName");
const QN::UniString kCategoryName(u"ProjectCategoryName");
const QN::UniString kServerName(u"ServerName");
const QN::UniString kPort(u"Port");
const QN::UniString kSessionId(u"SessionId");
const QN::UniString kLogonId(u"LogonId");
const QN::UniString kRoleName(u"RoleName");
const QN::UniString kUserColorList(u"UserColorList");
const QN::UniString kColorMode(u"ColorMode");
const QN::UniString kPermissionCount(u"PermissionCount");
const QN::UniString kPermission(u"Permission");
const QN::UniString kProjectId(u"ProjectId");
const QN::UniString kUnsentChange(u"UnsentChange");
const QN::UniString kForcedOffline(u"ProjectForcedOffline");
const QN::UniString kLastOpenProjectTime(u"LastOpenProjectTime");
const QN::UniString kTravelCreationTime(u"TravelPackageCreationTime");
const QN::UniString kTravelCreated(u"TravelPackageCreated");
const QN::UniString kExtractedFromTravel(u"ExtractedFromTravelPackage");
const QN::UniString kTravelWarningAtClose(u"EnableTravelPackageWarningAtClose");
const QN::UniString kProjectVersion(u"ProjectVersion");
const QN::UniString kProjectBuild(u"ProjectBuild");
const QN::UniString kProjectDetached(u"ProjectDetached");
// Every element this release writes, for keeping a newer release's file.
const QN::UniString* const kElements[] = {&kDataVersionName,
                                          &kLoginName,
                                          &kUserName,
                                          &kUserId,
                                          &kProjectName,
                                          &kCategoryName,
                                          &kServerName,
                                          &kPort,
                                          &kSessionId,
                                          &kLogonId,
                                          &kRoleName,
                                          &kUserColorList,
                                          &kColorMode,
                                          &kPermissionCount,
                                          &kPermission,
                                          &kProjectId,
                                          &kUnsentChange,
                                          &kForcedOffline,
                                          &kLastOpenProjectTime,
                                          &kTravelCreationTime,
                                          &kTravelCreated,
                                          &kExtractedFromTravel,
                                          &kTravelWarningAtClose,
                                          &kProjectVersion,
                                          &kProjectBuild,
                                          &kProjectDetached};
// The project versions of files written before the version element existed.
const QN::UniString kVersion5ProjectVersion(u"14.0.0.0 (C-107)");
// Stands for versions 0 to 4; version 5 has its own text above.
const QN::UniString kEarlierProjectVersion(u"13.0.0.0");

// Equal sizes plus containment one way are enough, because a set holds no duplicates.
bool SamePermissions(const OVCB::CachedProjectInfo::PermissionSet& a, const OVCB::CachedProjectInfo::PermissionSet& b) {
  if (a.GetSize() != b.GetSize()) return false;
  for (const QN::UniString& permission : a) {
    if (!b.Contains(permission)) return false;
  }
  return true;
}

// One field of a three-way merge: `here` is the file's value, `from` what this object last saw
// there, `to` its value now. With from "A" and to "A", a "B" in the file stays; with to "C", "C"
// replaces it.
template <typename T>
void TakeChange(T& here, const T& from, const T& to) {
  if (!(to == from)) here = to;
}

// The overload for permission sets, which are compared by content through SamePermissions; being
// no template, it is preferred over the one above.
void TakeChange(OVCB::CachedProjectInfo::PermissionSet& here, const OVCB::CachedProjectInfo::PermissionSet& from,
                const OVCB::CachedProjectInfo::PermissionSet& to) {
  if (!SamePermissions(from, to)) here = to;
}

// A text as XML can hold it: a character it cannot hold (a control character in a name from a server) would
// otherwise make every later write of the descriptor fail.
void WriteTextElement(QN::XMLOChannel* channel, const QN::UniString& name, const QN::UniString& value) {
  CheckWritten(channel->WriteText(name, QNXML::WithXmlCharactersOnly(value)));
}

// Shows a file alert naming the file.
void ShowFileAlert(int16_t alert, const Core::FileException& failure, const IO::Location& file) {
  QN_CHECK_USER_INTERFACE_THREAD();
  // Some failures carry no location; the alert then names the file the caller was working on.
  const IO::Location& named = failure.GetLocation().IsEmpty() ? file : failure.GetLocation();
  // A named string, so that the characters handed to the alert live until the call returns.
  const QN::String path(IO::LocationToPath(named));
  LibResAlertParam(alert, path.ToCStr(), nullptr, nullptr, nullptr);
}

// Derived from the cache folder's location, so processes that write the same descriptor meet at
// the same semaphore.
QN::String LockName(const IO::Location& location) {
  return QN::String(Orvane::Server::Configurator::Core::ConfiguratorAgent::GetSemaphoreName(location));
}

// Whether the character may stand in a portable file name (a surrogate is judged with its neighbour).
bool IsPortableUnit(char16_t c) {
  constexpr std::u16string_view kReserved = u"<>:\"/\\|?*";
  // Refuses control characters below 0x20, DEL and the reserved punctuation; other characters,
  // including those beyond ASCII, pass.
  return c >= 0x20 && c != 0x7F && kReserved.find(c) == std::u16string_view::npos;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The UTF-8 bytes of one unit of a well-formed text (a pair's two units count 2 each).
size_t Utf8Bytes(char16_t c) {
  if (c < 0x80) return 1;
  if (c < 0x800) return 2;
  // A surrogate pair takes 4 bytes in UTF-8, hence 2 for each half.
  return IsHighSurrogate(c) || IsLowSurrogate(c) ? 2 : 3;
}

// Cuts a well-formed name to at most `most` UTF-8 bytes, never inside a surrogate pair.
void CutToBytes(std::u16string& name, size_t most) {
  size_t bytes = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    bytes += Utf8Bytes(name[i]);
    if (bytes <= most) continue;
    // At a low surrogate its high half goes too. With a limit of 5, "ab" and a pair count 1, 2, 4,
    // 6: the limit is passed at index 3, a low surrogate, and the name is cut to 2 units.
    name.resize(IsLowSurrogate(name[i]) ? i - 1 : i);
    return;
  }
}

}  // namespace

const IO::Name CachedProjectInfo::kFileName("CacheInfo.xml");

namespace Inner {

// Turns free text into a folder name that is portable and short enough. The order matters:
// replacing stray surrogates first makes the text well formed, as CutToBytes requires, and
// trailing spaces and dots are handled last because a cut can expose new ones.
IO::Name CacheFolderName(const QN::UniString& baseName) {
  std::u16string name = baseName.GetContent();
  for (size_t i = 0; i < name.size(); ++i) {
    // A complete pair is kept and both its units are skipped; a half without its partner becomes
    // "_", as does a reserved character: "a:b" gives "a_b".
    const bool pairStart = IsHighSurrogate(name[i]) && i + 1 < name.size() && IsLowSurrogate(name[i + 1]);
    if (pairStart) {
      ++i;
    } else if (!IsPortableUnit(name[i]) || IsHighSurrogate(name[i]) || IsLowSurrogate(name[i])) {
      name[i] = u'_';
    }
  }
  // Resizing by units can leave a high surrogate at the end, which has to be replaced before the
  // bytes are counted.
  if (name.size() > kMostFolderNameUnits) {
    name.resize(kMostFolderNameUnits);
    if (IsHighSurrogate(name.back())) name.back() = u'_';  // the cut fell inside a pair
  }
  // Still needed after the cut to 128 units: 128 characters of 3 bytes make 384, and the limit of
  // 249 leaves 83 of them.
  CutToBytes(name, kMostFolderNameBytes);
  // Some file systems drop or refuse trailing spaces and dots.
  for (auto it = name.rbegin(); it != name.rend() && (*it == u' ' || *it == u'.'); ++it) *it = u'_';
  return IO::Name(QN::UniString(std::move(name)));
}

}  // namespace Inner

// Makes a descriptor for a new cache folder. The connection comes first, which also stores the
// password in the settings; then the folder is made and the file written. Without a folder the
// write ends in the opening alert, not in an exception from here.
CachedProjectInfo::CachedProjectInfo(const Inner::ProjectConnectionInfo& connection, const IO::Location& parentFolder) {
  TakeConnection(connection);
  const IO::Name name =
      Inner::CacheFolderName(connection.serverName + u"_" + connection.projectName + u"_" + connection.userName);
  MakeCacheFolder(name, parentFolder);
  WriteToDiscIfComplete(/*force=*/true);
}

// Opens an existing descriptor; a file that cannot be read makes the constructor throw.
CachedProjectInfo::CachedProjectInfo(const IO::Location& cacheFolder) : cacheFolder_(cacheFolder) {
  ReadFromDisc(/*keepOnError=*/false);
}

CachedProjectInfo::~CachedProjectInfo() {
  // Reached with a pending write when a batch was opened and not ended; its changes are saved here
  // rather than lost.
  if (!updating_ || !writePending_) return;
  try {
    WriteToDiscIfComplete(/*force=*/true);
  } catch (const std::exception&) {
    // A destructor cannot report more than the write's own alerts.
  }
}

void CachedProjectInfo::MakeCacheFolder(const IO::Name& baseName, const IO::Location& parentFolder) {
  // The exclusive create, not a look first, keeps the folder this descriptor's own: a folder of the name
  // without a descriptor file may be one that another process has just made and not yet written.
  // A folder that cannot be made leaves the descriptor without one.
  (void)IO::Folder(parentFolder, IO::Folder::CreateOwnerOnlyIfMissing)
      .CreateUnusedFolder(baseName, cacheFolder_, IO::EntryAccess::OwnerOnly);
}

// True when the folder is given and holds a descriptor file; the content is not read, so a damaged
// file counts too.
bool CachedProjectInfo::CachedProjectInfoExist(const IO::Location& folder) {
  IO::Location file = folder;
  return !folder.IsEmpty() && file.AppendLocalName(kFileName) == 0 && Core::FileExist(file);
}

void CachedProjectInfo::GetCacheInfoFileLocation(IO::Location& file) const { file = FileLocation(); }

IO::Location CachedProjectInfo::FileLocation() const {
  if (cacheFolder_.IsEmpty()) return IO::Location();  // never "/CacheInfo.xml"
  IO::Location file = cacheFolder_;
  // A name that cannot be appended gives an empty location, which WriteMerged turns into an
  // opening error.
  if (file.AppendLocalName(kFileName) != 0) return IO::Location();
  return file;
}

// The fields needed to reach and identify the project. Role, logon id, category, colours and
// permissions may be missing.
bool CachedProjectInfo::IsComplete() const {
  return !fields_.serverName.IsEmpty() && !fields_.projectName.IsEmpty() && !fields_.loginName.IsEmpty() &&
         !fields_.userName.IsEmpty() && !fields_.userId.IsEmpty() && !fields_.sessionId.IsEmpty() &&
         !fields_.projectId.IsEmpty() && fields_.port != 0;
}

uint64_t CachedProjectInfo::GetSpace_Mbyte() const {
  uint64_t bytes = 0;
  (void)IO::Folder(cacheFolder_).GetDataSize(bytes);
  // Whole units of 1,048,576 bytes, rounded down: 1,572,864 bytes give 1.
  return bytes >> 20;
}

IO::Name CachedProjectInfo::GetLocalFolderName() const {
  IO::Name name;
  cacheFolder_.GetLastLocalName(name);
  return name;
}

void CachedProjectInfo::GetProjectConnectionInfo(Inner::ProjectConnectionInfo& connection) const {
  connection.serverName = fields_.serverName;
  // Undoes the signed storage of the port: -25536 in the field is port 40000 again.
  connection.port = static_cast<uint16_t>(fields_.port);
  connection.projectName = fields_.projectName;
  // The connection's user name is the login name, not the descriptor's own userName field.
  connection.userName = fields_.loginName;
  connection.password = GetPassword();
}

// Returns whether server, port, project or login changed. A new password alone is stored in the
// settings but gives false and no write of the file.
bool CachedProjectInfo::SetProjectConnectionInfo(const Inner::ProjectConnectionInfo& connection) {
  const bool changed = TakeConnection(connection);
  if (changed) WriteToDiscIfComplete(/*force=*/false);
  return changed;
}

bool CachedProjectInfo::TakeConnection(const Inner::ProjectConnectionInfo& connection) {
  bool changed = false;
  // Assigns when the caller's comparison found a difference and remembers that something changed.
  // The comparison is passed in because server names have their own.
  const auto take = [&changed](auto& field, const auto& value, bool equal) {
    if (equal) return;
    field = value;
    changed = true;
  };
  take(fields_.serverName, connection.serverName,
       IO::Socket::IsSameHostName(fields_.serverName, connection.serverName));
  // The file and the field hold the port as a signed 16-bit number, so 40000 becomes -25536;
  // comparing after the conversion keeps equal ports equal.
  const auto port = static_cast<int16_t>(connection.port);
  take(fields_.port, port, fields_.port == port);
  take(fields_.projectName, connection.projectName, fields_.projectName == connection.projectName);
  take(fields_.loginName, connection.userName, fields_.loginName == connection.userName);
  // Comes after the login and server fields are set, since the settings entry is looked up by
  // both.
  SetPassword(connection.password);
  return changed;
}

QN::UniString CachedProjectInfo::_GetPassword(VM) const {
  Orvane::Server::ManagementTool::GUI::OrvaneInfo settings;
  return settings.GetUserPassword(fields_.loginName, fields_.serverName);
}

// Stores the password in the user settings under the current login and server, adding the user
// when the list lacks the login.
void CachedProjectInfo::SetPassword(const QN::UniString& password) {
  Orvane::Server::ManagementTool::GUI::OrvaneInfo settings;
  const QN::UniString& login = fields_.loginName;
  const QN::UniString& server = fields_.serverName;
  bool changed = false;
  if (settings.IsUserInList(login)) {
    const QN::UniString before = settings.GetUserPassword(login, server);
    settings.SetUserPassword(login, password, server);
    // Read back from the settings instead of compared with the argument, so the settings are saved
    // when the stored value really moved.
    changed = settings.GetUserPassword(login, server) != before;
  } else {
    settings.AddUser(login, password, server);
    // An addition counts as a change when the login is in the list afterwards.
    changed = settings.IsUserInList(login);
  }
  if (changed) settings.SaveOrvaneInfo();
}

// The common path of the setters: an equal value costs no write, a different one is written at
// once or left pending in a batch. Setting several fields outside a batch therefore writes the
// file several times.
template <typename T>
void CachedProjectInfo::Assign(T& field, const T& value) {
  if (field == value) return;
  field = value;
  WriteToDiscIfComplete(/*force=*/false);
}

void CachedProjectInfo::SetUserName(const QN::UniString& userName) { Assign(fields_.userName, userName); }
void CachedProjectInfo::SetUserId(const QN::UniString& userId) { Assign(fields_.userId, userId); }
void CachedProjectInfo::_SetSessionId(VM, const QN::UniString& sessionId) { Assign(fields_.sessionId, sessionId); }
void CachedProjectInfo::SetProjectId(const QN::UniString& projectId) { Assign(fields_.projectId, projectId); }
void CachedProjectInfo::SetLogonId(int32_t logonId) { Assign(fields_.logonId, logonId); }
void CachedProjectInfo::SetRoleName(const QN::UniString& roleName) { Assign(fields_.roleName, roleName); }
void CachedProjectInfo::SetUnsentChanges(bool unsentChanges) { Assign(fields_.unsentChanges, unsentChanges); }
void CachedProjectInfo::SetCategoryName(const QN::UniString& name) { Assign(fields_.categoryName, name); }
void CachedProjectInfo::SetUserColorListString(const QN::UniString& list) { Assign(fields_.userColorList, list); }
void CachedProjectInfo::SetColorMode(int16_t colorMode) { Assign(fields_.colorMode, colorMode); }
void CachedProjectInfo::SetLastOpenProjectTime(int32_t time) { Assign(fields_.lastOpenProjectTime, time); }
void CachedProjectInfo::SetTravelPackageCreationTime(int32_t time) { Assign(fields_.travelPackageCreationTime, time); }
void CachedProjectInfo::SetTravelPackageCreated(bool created) { Assign(fields_.travelPackageCreated, created); }
void CachedProjectInfo::SetExtractedFromTravelPackage(bool extracted) {
  Assign(fields_.extractedFromTravelPackage, extracted);
}
void CachedProjectInfo::EnableTravelPackageWarningAtClose(bool enable) {
  Assign(fields_.travelPackageWarningAtClose, enable);
}
void CachedProjectInfo::SetProjectVersion(const QN::UniString& version) { Assign(fields_.projectVersion, version); }
void CachedProjectInfo::SetProjectBuildNum(int32_t buildNumber) { Assign(fields_.projectBuildNumber, buildNumber); }
// The write that follows goes to the new folder, because the file's location is derived from this
// field.
void CachedProjectInfo::SetCacheFolder(const IO::Location& cacheFolder) { Assign(cacheFolder_, cacheFolder); }
void CachedProjectInfo::_SetProjectForcedOffline(VM, bool forcedOffline) {
  Assign(fields_.projectForcedOffline, forcedOffline);
}
void CachedProjectInfo::ProjectDetached() { Assign(fields_.projectDetached, true); }

// Does what Assign does, but compares the sets by content with SamePermissions.
void CachedProjectInfo::SetPermissions(const PermissionSet& permissions) {
  if (SamePermissions(fields_.permissions, permissions)) return;
  fields_.permissions = permissions;
  WriteToDiscIfComplete(/*force=*/false);
}

// Adds the descriptor's file name to what the array already holds.
void CachedProjectInfo::_GetCacheEntryList(VM, QN::Array<IO::Name>& entries) const { entries.Push(kFileName); }

void CachedProjectInfo::WriteToDisc() { WriteToDiscIfComplete(/*force=*/true); }

void CachedProjectInfo::EndUpdate() {
  // Cleared first, so that setters called later write directly again; the write happens if a
  // setter left one pending.
  updating_ = false;
  if (writePending_) WriteToDiscIfComplete(/*force=*/true);
}

bool CachedProjectInfo::Refresh() {
  // One status call tells both whether the file is there and whether it changed.
  return RefreshAfter([this](IO::FileStamp& stamp) { return IO::GetFileModificationTime(FileLocation(), stamp); });
}

// The same check made through the already open parent folder, looking up this cache folder by its
// last name.
bool CachedProjectInfo::Refresh(const IO::OpenFolder& parent) {
  return RefreshAfter([this, &parent](IO::FileStamp& stamp) {
    IO::Name folder;
    // A location without a last name is reported as not found, which makes the refresh return
    // false.
    if (cacheFolder_.GetLastLocalName(folder) != 0) return static_cast<int32_t>(IO::Error::NotFound);
    return parent.GetFileModificationTime(folder, kFileName, stamp);
  });
}

// Shared by both refreshes; `lookUp` fills a stamp and returns 0 on success. The result says
// whether the file is there, not whether it was read: a present but unreadable file gives true and
// leaves the old values.
template <typename LookUp>
bool CachedProjectInfo::RefreshAfter(LookUp lookUp) {
  bool present = false;
  try {
    IO::FileStamp stamp;
    if (lookUp(stamp) != 0) return false;
    present = true;
    // Not the time in seconds alone: another process may have replaced the file within the second of our
    // last read or write.
    if (stamp != stamp_) ReadFromDisc(/*keepOnError=*/true);
  } catch (const std::exception&) {
    // The descriptor keeps its values.
  }
  return present;
}

void CachedProjectInfo::WriteToDiscIfComplete(bool force) {
  // An ordinary setter in a batch stops here. The forced callers, such as WriteToDisc and the end
  // of a batch, write regardless.
  if (updating_ && !force) {
    writePending_ = true;
    return;
  }
  // Opening and writing errors end here as alerts, so setters do not throw them; other exceptions
  // pass to the caller.
  try {
    WriteMerged();
  } catch (const Core::FileOpenningError& e) {
    ShowFileAlert(kOpeningErrorAlert, e, FileLocation());
  } catch (const Core::ErrorWritingFile& e) {
    ShowFileAlert(kWritingErrorAlert, e, FileLocation());
  }
  writePending_ = false;
  cachedProjectInfoObserver.SendContentWrittenToDisc(this);
}

// One locked read, merge and write. It throws an opening or writing error that names the file, and
// on success leaves fields_ and onDisk_ equal to what was written.
void CachedProjectInfo::WriteMerged() {
  const IO::Location file = FileLocation();
  if (file.IsEmpty()) throw Core::FileOpenningError(file);
  // Made before the output, so that the output's removal of an empty file it made itself runs before the
  // lock is given back, never after another process replaced the file.
  QN::NamedSemaphore lock(LockName(cacheFolder_));
  Inner::XMLOChannelFile output(file, Inner::FileAccess::OwnerOnly);
  // Before the lock is taken: its alert must not keep other processes' writes waiting.
  if (!output.EnsureFileExists()) throw Core::FileOpenningError(file);
  // The wait for the semaphore is bounded; not getting it is reported as a writing error.
  if (!output.TakeLock([&lock] { return Core::AcquireWithinBound(lock); })) throw Core::ErrorWritingFile(file);
  Fields saved = fields_;
  uint16_t version = 0;
  try {
    Fields onFile = onDisk_;  // what an older file lacks stays as this object last saw it
    // Read again under the lock, because another process may have written since this object last
    // looked.
    version = ReadFile(file, onFile);
    // Changes made here since onDisk_ was taken win; in the other fields the file's values stay.
    onFile.ApplyChanges(onDisk_, fields_);
    saved = onFile;
  } catch (const Core::FileException&) {
    // Nothing readable to keep (the empty file just made, or a damaged one): this object's state is written.
  }
  // A newer release's file stays that release's: its version and the elements this release does not know.
  const bool newer = version > kDataVersion;
  // Collected before the output is created, while the file can still be read.
  const Inner::XMLElementTree newerElements = newer ? ReadNewerElements(file) : Inner::XMLElementTree();
  QN::XMLOChannel* channel = output.Create();
  if (channel == nullptr) throw Core::FileOpenningError(file);
  try {
    if (newer) {
      // Own elements are written with the file's higher version number, so the newer release still
      // recognises its file.
      WriteIntoNewerElements(channel, newerElements, OwnElements(saved, version));
    } else {
      WriteDocument(channel, saved, kDataVersion);
    }
  } catch (const Core::ErrorWritingFile&) {
    // Thrown again with the file's location, so that the alert can name it.
    throw Core::ErrorWritingFile(file);
  }
  // Makes the merged state the base of the next merge; without it, changes already written would
  // be laid over later edits by other processes again.
  TakeFileFields(saved, onDisk_.lastOpenProjectTime);
  // Takes the new stamp, so that the next refresh does not mistake this write for another
  // process's.
  SetModificationTime();
}

// Replaces the fields with the file's content. A failure is thrown to the caller in both modes;
// with `keepOnError` the old values survive it, otherwise connection, stamp and folder are cleared
// first.
void CachedProjectInfo::ReadFromDisc(bool keepOnError) {
  // Changes collected in an open batch are merged into the file first, or the read would overwrite
  // them.
  if (updating_) WriteToDiscIfComplete(/*force=*/true);
  // Starts from the present values, so elements an older file lacks keep them; a failed read
  // spoils this copy and not the object.
  Fields read = fields_;
  uint16_t version = 0;
  // Stamped before the read: a file replaced during or just after the read then differs from the stamp and is
  // read again at the next refresh; a stamp taken after the read could be the new file's, never read.
  IO::FileStamp stamp;
  (void)IO::GetFileModificationTime(FileLocation(), stamp);
  try {
    version = ReadFile(FileLocation(), read);
  } catch (...) {
    if (!keepOnError) {
      fields_.ClearConnection();
      stamp_ = IO::FileStamp();
      cacheFolder_ = IO::Location();
    }
    throw;
  }
  if (version > kDataVersion) {
    // A newer writer's file: its stamp is not taken, so Refresh reads it again.
    fields_ = read;
    // Set together with fields_, so that the values just read do not count as local changes at the
    // next write.
    onDisk_ = read;
    return;
  }
  stamp_ = stamp;
  // A last-open time still 0 after the read, as with a file older than version 5, is replaced by
  // the file's modification time.
  TakeFileFields(read, GetModificationTime());
}

// Takes over a state that matches the file. The substitute for a missing last-open time goes into
// both copies, so it does not look like an edit.
void CachedProjectInfo::TakeFileFields(const Fields& fields, int32_t shownLastOpen) {
  fields_ = fields;
  if (fields_.lastOpenProjectTime == 0) fields_.lastOpenProjectTime = shownLastOpen;
  onDisk_ = fields_;
}

// Returns the data version found; on an exception `fields` may be partly filled, which is why
// callers pass a copy.
uint16_t CachedProjectInfo::ReadFile(const IO::Location& file, Fields& fields) {
  return Core::ReadSettingsFile(file, [&fields](QN::XMLIChannel* channel) { return ReadDocument(channel, fields); });
}

// Reads the elements in the order WriteDocument writes them; the two have to change together.
// Elements newer than the file's version are skipped and their fields keep what the caller put in.
uint16_t CachedProjectInfo::ReadDocument(QN::XMLIChannel* channel, Fields& fields) {
  uint16_t version = 0;
  CheckRead(channel->EnterElement(kRoot));
  CheckRead(channel->ReadUInt16(kDataVersionName, version));
  // In a version 0 file the login name is absent, so the caller's value remains.
  if (version >= 1) CheckRead(channel->ReadText(kLoginName, fields.loginName));
  CheckRead(channel->ReadText(kUserName, fields.userName));
  CheckRead(channel->ReadText(kUserId, fields.userId));
  CheckRead(channel->ReadText(kProjectName, fields.projectName));
  if (version >= 3) CheckRead(channel->ReadText(kCategoryName, fields.categoryName));
  CheckRead(channel->ReadText(kServerName, fields.serverName));
  CheckRead(channel->ReadInt16(kPort, fields.port));
  CheckRead(channel->ReadText(kSessionId, fields.sessionId));
  CheckRead(channel->ReadInt32(kLogonId, fields.logonId));
  CheckRead(channel->ReadText(kRoleName, fields.roleName));
  if (version >= 2) {
    CheckRead(channel->ReadText(kUserColorList, fields.userColorList));
    CheckRead(channel->ReadInt16(kColorMode, fields.colorMode));
  }
  uint32_t permissionCount = 0;
  CheckRead(channel->ReadUInt32(kPermissionCount, permissionCount));
  // The fields arrive prefilled; without this, permissions removed from the file would survive the
  // read.
  fields.permissions.Clear();
  // One at a time: the count is the file's word, not a size to trust.
  for (uint32_t i = 0; i < permissionCount; ++i) {
    QN::UniString permission;
    CheckRead(channel->ReadText(kPermission, permission));
    fields.permissions.Add(permission);
  }
  CheckRead(channel->ReadText(kProjectId, fields.projectId));
  CheckRead(channel->ReadBool(kUnsentChange, fields.unsentChanges));
  if (version >= 2) CheckRead(channel->ReadBool(kForcedOffline, fields.projectForcedOffline));
  if (version >= 5) {
    CheckRead(channel->ReadInt32(kLastOpenProjectTime, fields.lastOpenProjectTime));
    CheckRead(channel->ReadInt32(kTravelCreationTime, fields.travelPackageCreationTime));
    CheckRead(channel->ReadBool(kTravelCreated, fields.travelPackageCreated));
    CheckRead(channel->ReadBool(kExtractedFromTravel, fields.extractedFromTravelPackage));
    CheckRead(channel->ReadBool(kTravelWarningAtClose, fields.travelPackageWarningAtClose));
  }
  if (version >= 6) {
    CheckRead(channel->ReadText(kProjectVersion, fields.projectVersion));
    CheckRead(channel->ReadInt32(kProjectBuild, fields.projectBuildNumber));
    CheckRead(channel->ReadBool(kProjectDetached, fields.projectDetached));
  } else {
    // Unlike other absent elements, the project version does not keep the caller's value but is
    // derived from the data version: 5 gives the first text, 0 to 4 the second.
    fields.projectVersion = version == 5 ? kVersion5ProjectVersion : kEarlierProjectVersion;
  }
  // Leaves before the root's end is checked, because further elements may follow here.
  if (version > kDataVersion) return version;  // what a newer writer put after these is not ours to read
  CheckRead(channel->EndElement());
  return version;
}

// A second pass over a newer file that keeps its elements as a tree, including those ReadDocument
// does not know.
Inner::XMLElementTree CachedProjectInfo::ReadNewerElements(const IO::Location& file) {
  Inner::XMLElementTree elements;
  try {
    Core::ReadSettingsFile(file, [&elements](QN::XMLIChannel* channel) {
      CheckRead(channel->EnterElement(kRoot));
      // Elements that cannot be kept (nested too deeply) make the write fail rather than be dropped.
      CheckRead(elements.Read(channel));
      return 0;
    });
  } catch (const Core::FileException&) {
    // Turned into a writing error because going on without these elements would lose the newer
    // release's data.
    throw Core::ErrorWritingFile(file);
  }
  return elements;
}

// Runs WriteDocument into a tree instead of a file, so both forms come from the same code.
Inner::XMLElementTree CachedProjectInfo::OwnElements(const Fields& fields, uint16_t version) {
  Inner::XMLElementTree elements;
  CheckWritten(elements.ReadWritten([&](QN::XMLOChannel* channel) { WriteDocument(channel, fields, version); }));
  return elements;
}

// Rebuilds the document from the newer file's tree and this object's own. kElements tells which
// names belong to this release.
void CachedProjectInfo::WriteIntoNewerElements(QN::XMLOChannel* channel, const Inner::XMLElementTree& newer,
                                               const Inner::XMLElementTree& own) {
  CheckWritten(channel->StartDocument());
  CheckWritten(channel->StartElement(kRoot));
  CheckWritten(newer.WriteWithOwn(channel, own, kElements));
  CheckWritten(channel->EndElement());
  CheckWritten(channel->EndDocument());
}

// Writes the complete current layout whatever `version` says; the number is just recorded. An
// element added here must also be listed in kElements.
void CachedProjectInfo::WriteDocument(QN::XMLOChannel* channel, const Fields& fields, uint16_t version) {
  CheckWritten(channel->StartDocument());
  CheckWritten(channel->StartElement(kRoot));
  CheckWritten(channel->WriteUInt16(kDataVersionName, version));
  WriteTextElement(channel, kLoginName, fields.loginName);
  WriteTextElement(channel, kUserName, fields.userName);
  WriteTextElement(channel, kUserId, fields.userId);
  WriteTextElement(channel, kProjectName, fields.projectName);
  WriteTextElement(channel, kCategoryName, fields.categoryName);
  WriteTextElement(channel, kServerName, fields.serverName);
  CheckWritten(channel->WriteInt16(kPort, fields.port));
  WriteTextElement(channel, kSessionId, fields.sessionId);
  CheckWritten(channel->WriteInt32(kLogonId, fields.logonId));
  WriteTextElement(channel, kRoleName, fields.roleName);
  // The host keeps 8-bit colour texts: the list goes through the 8-bit code page.
  WriteTextElement(channel, kUserColorList, QN::String(fields.userColorList).ToUniString());
  CheckWritten(channel->WriteInt16(kColorMode, fields.colorMode));
  // The count precedes the permissions, because the reader uses it to know how many elements to
  // take.
  CheckWritten(channel->WriteUInt32(kPermissionCount, static_cast<uint32_t>(fields.permissions.GetSize())));
  for (const QN::UniString& permission : fields.permissions) WriteTextElement(channel, kPermission, permission);
  WriteTextElement(channel, kProjectId, fields.projectId);
  CheckWritten(channel->WriteBool(kUnsentChange, fields.unsentChanges));
  CheckWritten(channel->WriteBool(kForcedOffline, fields.projectForcedOffline));
  CheckWritten(channel->WriteInt32(kLastOpenProjectTime, fields.lastOpenProjectTime));
  CheckWritten(channel->WriteInt32(kTravelCreationTime, fields.travelPackageCreationTime));
  CheckWritten(channel->WriteBool(kTravelCreated, fields.travelPackageCreated));
  CheckWritten(channel->WriteBool(kExtractedFromTravel, fields.extractedFromTravelPackage));
  CheckWritten(channel->WriteBool(kTravelWarningAtClose, fields.travelPackageWarningAtClose));
  WriteTextElement(channel, kProjectVersion, fields.projectVersion);
  CheckWritten(channel->WriteInt32(kProjectBuild, fields.projectBuildNumber));
  CheckWritten(channel->WriteBool(kProjectDetached, fields.projectDetached));
  CheckWritten(channel->EndElement());
  CheckWritten(channel->EndDocument());
}

// When the file cannot be looked up the result is ignored; nothing is reported.
void CachedProjectInfo::SetModificationTime() { (void)IO::GetFileModificationTime(FileLocation(), stamp_); }

// Merges field by field, treating the permissions as one value: a local change replaces the file's
// whole set. A field added to the descriptor needs a line here, or its changes do not reach an
// existing file.
void CachedProjectInfo::Fields::ApplyChanges(const Fields& from, const Fields& to) {
  TakeChange(serverName, from.serverName, to.serverName);
  TakeChange(port, from.port, to.port);
  TakeChange(projectName, from.projectName, to.projectName);
  TakeChange(loginName, from.loginName, to.loginName);
  TakeChange(userName, from.userName, to.userName);
  TakeChange(userId, from.userId, to.userId);
  TakeChange(sessionId, from.sessionId, to.sessionId);
  TakeChange(projectId, from.projectId, to.projectId);
  TakeChange(categoryName, from.categoryName, to.categoryName);
  TakeChange(logonId, from.logonId, to.logonId);
  TakeChange(roleName, from.roleName, to.roleName);
  TakeChange(permissions, from.permissions, to.permissions);
  TakeChange(projectForcedOffline, from.projectForcedOffline, to.projectForcedOffline);
  TakeChange(unsentChanges, from.unsentChanges, to.unsentChanges);
  TakeChange(lastOpenProjectTime, from.lastOpenProjectTime, to.lastOpenProjectTime);
  TakeChange(travelPackageCreationTime, from.travelPackageCreationTime, to.travelPackageCreationTime);
  TakeChange(travelPackageCreated, from.travelPackageCreated, to.travelPackageCreated);
  TakeChange(extractedFromTravelPackage, from.extractedFromTravelPackage, to.extractedFromTravelPackage);
  TakeChange(travelPackageWarningAtClose, from.travelPackageWarningAtClose, to.travelPackageWarningAtClose);
  TakeChange(userColorList, from.userColorList, to.userColorList);
  TakeChange(colorMode, from.colorMode, to.colorMode);
  TakeChange(projectVersion, from.projectVersion, to.projectVersion);
  TakeChange(projectBuildNumber, from.projectBuildNumber, to.projectBuildNumber);
  TakeChange(projectDetached, from.projectDetached, to.projectDetached);
}

// Resets the connection, user, role, colour and permission data and the two state flags. Category,
// open time, travel package data, project version, build and the detached flag stay.
void CachedProjectInfo::Fields::ClearConnection() {
  serverName.Clear();
  port = 0;
  projectName.Clear();
  loginName.Clear();
  userName.Clear();
  userId.Clear();
  sessionId.Clear();
  logonId = 0;
  roleName.Clear();
  userColorList.Clear();
  colorMode = 0;
  permissions.Clear();
  projectId.Clear();
  unsentChanges = false;
  projectForcedOffline = false;
}

// Builds a location from the connection stored in a cache folder. An unreadable descriptor makes
// this throw, as the constructor does.
IO::Location GetOrvaneURL(const IO::Location& cacheFolder) {
  const CachedProjectInfo descriptor(cacheFolder);
  Inner::ProjectConnectionInfo connection;
  descriptor.GetProjectConnectionInfo(connection);
  IO::Location location;
  return connection.ToLocation(location);
}

}  // namespace OVC
