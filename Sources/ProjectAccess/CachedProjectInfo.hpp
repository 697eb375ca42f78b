#pragma once

#include <cstdint>

#include <IO/FileStamp.hpp>
#include <IO/Location.hpp>
#include <IO/Name.hpp>
#include <OVCB/CachedProjectInfo.hpp>
#include <QN/UniString.hpp>

#include "Base/XMLElementTree.hpp"
#include "ProjectAccess/ProjectConnectionInfo.hpp"

namespace IO {
class OpenFolder;
}

namespace QN {
class XMLIChannel;
class XMLOChannel;
}  // namespace QN

namespace OVC {

// The descriptor of one shared project's local cache folder: who the user is on which server, which project
// and session the folder belongs to, the user's role and permissions there, travel-pack and version marks,
// and where the folder is. It lives on disk as "CacheInfo.xml" directly inside the cache folder, and in
// memory as one object per holder (the project register, each connection manager, each project connection).
// Every write is broadcast through OVC::cachedProjectInfoObserver so that the other copies of the folder
// follow. The user's password is never in the descriptor: the client settings (GUI::OrvaneInfo) keep it under
// the login name and server name.
//
// The file. A UTF-8 XML document, one tab per level, root "Cache"; a writer writes every element below in
// this order with "DataVersion" 6:
//   DataVersion, LoginName, UserName, UserId, ProjectName, ProjectCategoryName, ServerName, Port (signed
//   16-bit: the port's bits), SessionId, LogonId, RoleName, UserColorList (as 8-bit text), ColorMode,
//   PermissionCount, Permission (PermissionCount times), ProjectId, UnsentChange, ProjectForcedOffline,
//   LastOpenProjectTime, TravelPackageCreationTime, TravelPackageCreated, ExtractedFromTravelPackage,
//   EnableTravelPackageWarningAtClose, ProjectVersion, ProjectBuild, ProjectDetached.
// Integers are decimal, booleans "true"/"false". A reader takes an element only from the version that
// introduced it: LoginName from 1, ProjectCategoryName from 3, UserColorList, ColorMode and
// ProjectForcedOffline from 2, the travel elements and LastOpenProjectTime from 5, ProjectVersion,
// ProjectBuild and ProjectDetached from 6; the others from 0. An element a version lacks leaves the field as
// it was, except ProjectVersion: "14.0.0.0 (C-107)" for version 5, "13.0.0.0" below. A newer file (version 7
// and up) is read up to ProjectDetached and no further; its modification time and stamp are not taken, so
// every Refresh reads it again. A write keeps it that release's file: its DataVersion, and every element of it
// this release does not write, stay as they were and where they were, with this release's elements written in
// the places of their own (OVC::Inner::XMLElementTree::WriteWithOwn); when its elements cannot be kept
// (XMLElementTree::kDeepestNesting), the write fails and the file stays. "PermissionCount" never sizes anything:
// permissions are read one at a time until the count or the first failing read.
//
// Writing. The file is replaced as a whole (a temporary file in the folder, flushed and renamed over it), so
// a reader in any process, or a writer killed at any step, leaves either the previous or the new document,
// never a torn one, and a failed write keeps the previous file. Several descriptors of one folder may live in
// several processes, so a write saves this object's own changes, not its whole state: under the cache
// folder's inter-process lock (ConfiguratorAgent::GetSemaphoreName of the folder, waited for at most 10 s of
// clock time) it reads the file again, makes in it exactly the fields this object changed since it last read
// or wrote the file, writes the result and takes it as its own (the permissions count as one field). Where
// two writers changed the same field, the later write wins for that field. A file that cannot be read then
// (missing, damaged) is replaced by this object's state. Failures are shown, never thrown: alert 32005 then
// 31036 "Cache File Opening Error" when the file cannot be created or opened, 31037 "Cache File Writing
// Error" when the document cannot be written or the lock not taken, each with the path. Every write, failed or
// not, ends with the pending mark cleared and one broadcast.
//
// Folder naming and the reading contract (for the project register and anyone else who looks for caches).
// A new descriptor makes its folder directly inside the parent folder it is given with an exclusive create
// (IO::Folder::CreateUnusedFolder), so that two descriptors, in one process or several, never take one
// folder. The name is server name + "_" + project name + "_" + user name, cleaned
// so that it is one portable file name (IO::Name::IsMultiplatform): every control character, path separator,
// reserved character (< > : " / \ | ? *) and unpaired surrogate becomes "_", and so do trailing spaces and
// dots; then it is cut to 128 UTF-16 units and to 249 UTF-8 bytes, so that with the unused variant's suffix it
// fits the 255 bytes file systems hold (never inside a character). When anything of that name is there
// already, the file library's first unused variant is taken ("name 2", "name 3", ..., placed before what
// follows the last '.'). That includes a folder without "CacheInfo.xml": it may be another process's new
// folder whose file is not written yet, or one a failed first write left; it is passed over and left as it is.
// So names are not unique keys and cannot be computed back: a folder is a project cache exactly when it holds
// a file "CacheInfo.xml" (CachedProjectInfoExist), and the descriptor built from the folder (the constructor
// from a cache folder) tells whose cache it is. That constructor throws FileOpenningError for a missing
// file and ErrorReadingFile for one it cannot read (an empty file is one) with the file's location; a reader
// that lists caches passes such folders over without deleting them. Folders of other naming schemes (earlier
// releases) are read the same way.
//
// Thread rules: user-interface thread only. Descriptors hold no lock of their own; writes take the folder's
// inter-process lock for their length.
class CachedProjectInfo : public OVCB::CachedProjectInfo {
 public:
  // "CacheInfo.xml".
  static const IO::Name kFileName;

  // Makes a new cache folder inside `parentFolder` (see above), takes the connection's server name, port,
  // project name and user name (as login name), stores its password in the client settings, and writes the
  // file at once. A folder that cannot be made leaves the descriptor without one: its write fails with the
  // alerts above.
  CachedProjectInfo(const Inner::ProjectConnectionInfo& connection, const IO::Location& parentFolder);
  // Reads the descriptor of an existing cache folder. Throws the reading errors above, with every field of the
  // connection cleared.
  explicit CachedProjectInfo(const IO::Location& cacheFolder);
  // Copies every field, the update bracket and the pending write included.
  CachedProjectInfo(const CachedProjectInfo& other) = default;
  CachedProjectInfo& operator=(const CachedProjectInfo& other) = default;
  // Writes a write deferred by an open update bracket.
  ~CachedProjectInfo() override;

  // Whether the folder holds a file "CacheInfo.xml" (and the file library could tell).
  static bool CachedProjectInfoExist(const IO::Location& folder);
  void GetCacheInfoFileLocation(IO::Location& file) const;
  // Server, project, login, user, user id, session and project id all set, and the port not 0.
  bool IsComplete() const;
  // The bytes of the whole cache folder in whole mebibytes.
  uint64_t GetSpace_Mbyte() const;
  IO::Name GetLocalFolderName() const;

  // Seconds since 1970 of the file's last change, as stamped just before each read and after each write.
  int32_t GetModificationTime() const { return static_cast<int32_t>(stamp_.seconds); }
  QN::UniString GetCategoryName() const { return fields_.categoryName; }
  QN::UniString GetUserColorListString() const { return fields_.userColorList; }
  int16_t GetColorMode() const { return fields_.colorMode; }
  int32_t GetLastOpenProjectTime() const { return fields_.lastOpenProjectTime; }
  int32_t GetTravelPackageCreationTime() const { return fields_.travelPackageCreationTime; }
  bool IsTravelPackageCreated() const { return fields_.travelPackageCreated; }
  bool ExtractedFromTravelPackage() const { return fields_.extractedFromTravelPackage; }
  bool IsEnabledTravelPackageWarningAtClose() const { return fields_.travelPackageWarningAtClose; }
  QN::UniString GetProjectVersion() const { return fields_.projectVersion; }
  int32_t GetProjectBuildNum() const { return fields_.projectBuildNumber; }
  bool IsProjectDetached() const { return fields_.projectDetached; }

  // Server name, port, project name, the login name as user name and the password (GetPassword); `locked`
  // is left as it is.
  void GetProjectConnectionInfo(Inner::ProjectConnectionInfo& connection) const;
  // Takes the connection's four fields (the server name compared without regard to case, the others exactly)
  // and stores its password (SetPassword); writes when one of the four changed and returns whether one did.
  bool SetProjectConnectionInfo(const Inner::ProjectConnectionInfo& connection);
  // Stores the password in the client settings for (login name, server name), saving them only when the
  // user was added or the stored password changed. An empty password stores nothing.
  void SetPassword(const QN::UniString& password);

  // Each setter writes (deferred inside an update bracket) only when the value differs; texts compare
  // exactly, case included.
  void SetUserName(const QN::UniString& userName);
  void SetUserId(const QN::UniString& userId);
  void SetProjectId(const QN::UniString& projectId);
  void SetLogonId(int32_t logonId);
  void SetRoleName(const QN::UniString& roleName);
  void SetUnsentChanges(bool unsentChanges);
  void SetCategoryName(const QN::UniString& categoryName);
  void SetUserColorListString(const QN::UniString& colorList);
  void SetColorMode(int16_t colorMode);
  void SetLastOpenProjectTime(int32_t time);
  void SetTravelPackageCreationTime(int32_t time);
  void SetTravelPackageCreated(bool created);
  void SetExtractedFromTravelPackage(bool extracted);
  void EnableTravelPackageWarningAtClose(bool enable);
  void SetProjectVersion(const QN::UniString& version);
  void SetProjectBuildNum(int32_t buildNumber);
  void SetCacheFolder(const IO::Location& cacheFolder);
  // Writes when the set differs from the current one.
  void SetPermissions(const PermissionSet& permissions);
  // Sets the detached mark and writes; the mark is never cleared.
  void ProjectDetached();

  // Writes now, also inside an update bracket.
  void WriteToDisc();
  // Opens the update bracket: until EndUpdate, writes wait and are made once at EndUpdate. Brackets do not
  // nest: the first EndUpdate closes it.
  void BeginUpdate() { updating_ = true; }
  void EndUpdate();
  // Reads the file again when its stamp (modification time to the nanosecond, size and identity, see
  // IO::FileStamp) differs from the one last taken; a failed read keeps every value. Whether the file is there (as
  // CachedProjectInfoExist tells of the folder).
  bool Refresh();
  // As Refresh, with the file looked up through the folder that holds the cache folder, held open by a
  // caller that refreshes many descriptors of that folder. REQUIRES: `parent` is that folder.
  bool Refresh(const IO::OpenFolder& parent);
  // The cache folder itself (GetCacheFolderLocation gives a copy).
  const IO::Location& GetCacheFolder() const { return cacheFolder_; }

 protected:
  int32_t _GetLastModificationTime(VM) const override { return GetModificationTime(); }
  QN::UniString _GetServerName(VM) const override { return fields_.serverName; }
  int16_t _GetPort(VM) const override { return fields_.port; }
  QN::UniString _GetProjectName(VM) const override { return fields_.projectName; }
  QN::UniString _GetPassword(VM) const override;
  QN::UniString _GetUserName_(VM) const override { return fields_.userName; }
  QN::UniString _GetLoginName(VM) const override { return fields_.loginName; }
  QN::UniString _GetUserId(VM) const override { return fields_.userId; }
  QN::UniString _GetSessionId(VM) const override { return fields_.sessionId; }
  QN::UniString _GetProjectId(VM) const override { return fields_.projectId; }
  bool _IsChanges(VM) const override { return fields_.unsentChanges; }
  bool _IsReservation(VM) const override { return false; }
  IO::Location _GetCacheFolderLocation(VM) const override { return cacheFolder_; }
  int32_t _GetLogonId(VM) const override { return fields_.logonId; }
  QN::UniString _GetRoleName(VM) const override { return fields_.roleName; }
  PermissionSet _GetPermissions(VM) const override { return fields_.permissions; }
  void _GetCacheEntryList(VM, QN::Array<IO::Name>& entries) const override;
  void _SetChanges(VM, bool changes) override { SetUnsentChanges(changes); }
  void _SetSessionId(VM, const QN::UniString& sessionId) override;
  void _SetProjectForcedOffline(VM, bool forcedOffline) override;
  bool _IsProjectForcedOffline(VM) const override { return fields_.projectForcedOffline; }

 private:
  // What the file holds.
  struct Fields {
    QN::UniString serverName;
    int16_t port = 0;
    QN::UniString projectName;
    QN::UniString loginName;
    QN::UniString userName;
    QN::UniString userId;
    QN::UniString sessionId;
    QN::UniString projectId;
    QN::UniString categoryName;
    int32_t logonId = 0;
    QN::UniString roleName;
    PermissionSet permissions;
    bool projectForcedOffline = false;
    bool unsentChanges = false;
    int32_t lastOpenProjectTime = 0;
    int32_t travelPackageCreationTime = 0;
    bool travelPackageCreated = false;
    bool extractedFromTravelPackage = false;
    bool travelPackageWarningAtClose = false;
    QN::UniString userColorList;
    int16_t colorMode = 0;
    QN::UniString projectVersion;
    int32_t projectBuildNumber = 0;
    bool projectDetached = false;

    // Makes here the changes that turned `from` into `to`, field by field.
    void ApplyChanges(const Fields& from, const Fields& to);
    // Empties what a failed read must not leave behind (category, travel, version and detached stay).
    void ClearConnection();
  };

  // Reads `file` over `fields` (elements a version lacks keep their values); the file's version. Throws
  // FileOpenningError or ErrorReadingFile naming the file.
  static uint16_t ReadFile(const IO::Location& file, Fields& fields);
  static uint16_t ReadDocument(QN::XMLIChannel* channel, Fields& fields);
  // Writes the document of `fields` stamped with `version` (this release's, or a newer file's).
  static void WriteDocument(QN::XMLOChannel* channel, const Fields& fields, uint16_t version);
  // The elements of a newer release's `file`, read again under the folder's lock; throws ErrorWritingFile
  // naming the file when they cannot be read whole.
  static Inner::XMLElementTree ReadNewerElements(const IO::Location& file);
  // The elements WriteDocument writes for `fields` and `version`.
  static Inner::XMLElementTree OwnElements(const Fields& fields, uint16_t version);
  // Writes a newer release's elements with this release's `own` in their places.
  static void WriteIntoNewerElements(QN::XMLOChannel* channel, const Inner::XMLElementTree& newer,
                                     const Inner::XMLElementTree& own);

  // Makes the cache folder inside `parentFolder`.
  void MakeCacheFolder(const IO::Name& baseName, const IO::Location& parentFolder);
  // Assigns the connection's four fields without writing; whether one changed. Stores the password.
  bool TakeConnection(const Inner::ProjectConnectionInfo& connection);
  template <typename T>
  void Assign(T& field, const T& value);
  void WriteToDiscIfComplete(bool force);
  // The write itself, under the folder's lock; throws the file exceptions.
  void WriteMerged();
  void ReadFromDisc(bool keepOnError);
  // Refresh's work once `lookUp(stamp)` gave the file's stamp (0) or an error.
  template <typename LookUp>
  bool RefreshAfter(LookUp lookUp);
  // Takes the file's modification time and stamp, from one status call.
  void SetModificationTime();
  // Takes `fields`, just read or written, as this holder's and as what is on disk. A file without a last-open
  // time shows `shownLastOpen` instead (the file's own time when it was read). That is no change of this
  // holder's, so it counts as on disk too: a later write of another field never stores it over a time another
  // holder saved.
  void TakeFileFields(const Fields& fields, int32_t shownLastOpen);
  IO::Location FileLocation() const;

  Fields fields_;
  Fields onDisk_;        // the fields as this object last read or wrote them
  IO::FileStamp stamp_;  // the file as this object last read or wrote it
  IO::Location cacheFolder_;
  bool updating_ = false;
  bool writePending_ = false;
};

// The project location of the project cached in `cacheFolder`: scheme "orvane", the login name, the
// password (coded), the port, the server and the project name. Throws as the constructor from a cache folder.
IO::Location GetOrvaneURL(const IO::Location& cacheFolder);

namespace Inner {
// The cache folder name of a base name: cleaned into one portable file name and cut to 128 UTF-16 units and
// 249 UTF-8 bytes (see CachedProjectInfo). Never empty for a non-empty base, never "." or "..".
IO::Name CacheFolderName(const QN::UniString& baseName);
}  // namespace Inner

}  // namespace OVC
