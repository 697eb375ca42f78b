#pragma once

#include <cstdint>

#include <IO/Location.hpp>
#include <QN/UniString.hpp>

#include "Base/XMLElementTree.hpp"
#include "ServerAccess/ServerData.hpp"
#include "ServerAccess/UserPasswordStore.hpp"

namespace QN {
class XMLIChannel;
class XMLOChannel;
}  // namespace QN

namespace Orvane::Server::ManagementTool::GUI {

// The per-user client settings: the users remembered on this computer with their passwords (the password
// store), the last server and user names, and whether the message-send error dialog is shown.
//
// The settings live in "OrvaneInfo_v2.xml" in the roaming profile folder (GetRoamingProfileFolderLocation).
// The constructor reads it; while it is missing, the older "OrvaneInfo.xml" of the folder is read instead
// (every time, never written or deleted) until the first save writes the new file. SaveOrvaneInfo replaces
// the file as a whole: the document goes to a temporary file in the folder that is flushed and renamed over
// the file (mode 0600) only when the whole document was written, so a reader in any process sees either the
// previous or the new settings, and a failed save leaves the previous file whole. Passwords are stored only
// coded with the client base's per-user key.
//
// Several objects, in one process or in several, may hold the settings at once, so a save writes this
// object's own changes, not its whole state: each object keeps the settings as it read them, and a save
// reads the file again, makes in it exactly the changes this object made since (users and passwords added,
// changed or removed; the last server name; the last user name; the send-error flag), writes the result,
// and takes it as its own settings. Where two objects changed the same entry (a user's default password,
// one server password, one of the names, the flag), the later save wins for that entry only; a removed user
// stays removed. Until it saves, an object shows only its own changes.
//
// Saves are serialised between processes by the folder's inter-process lock
// (ConfiguratorAgent::GetSemaphoreName of the folder), waited for at most 10 s of clock time; when the wait
// expires nothing is written and alert 32008 names the file. Reads take no lock. No alert is shown while
// the lock is held: whether the file can be created (alert 32005) is found out before the lock is taken.
//
// Problems are reported to the user, never to the caller: a damaged or unreadable file gives empty settings
// and alert 32006 with its path; a failed save shows 32006 (cannot open) or 32008 (cannot write; it names
// the password key file when that is what keeps new passwords from being coded). Before a save replaces a
// damaged file, the file is kept beside it, readable by its owner only, as "OrvaneInfo_v2.xml.damaged" (or
// "OrvaneInfo_v2.xml.damaged-2" and so on when an earlier, different damaged file is kept there), so that
// its content can still be recovered by hand; the log names the copy. Without a roaming profile folder the
// settings are empty and every save fails with 32006; nothing is ever written elsewhere.
//
// A file of a newer release (a DataVersion above this release's) is read up to the passwords. A save keeps it
// that release's file: its DataVersion, and every element of it this release does not read, before the
// passwords and after them, stays as it was and where it was (OVC::Inner::XMLElementTree), with this
// release's settings written in the places of its own elements, so that the newer release still reads the
// file and finds its settings there; when its elements cannot be kept (XMLElementTree::kDeepestNesting), the
// save fails with 32008 and the file stays as it is. A file of this release's version or an earlier one is
// written in this release's layout, without what it does not read. A password block of a newer release (a
// block DataVersion above this release's), in a file of either kind, is kept that release's block in the same
// way (UserPasswordStore::WriteIntoNewerBlock_): what it holds besides this release's users and passwords
// stays, dropped only with the user or server password it belongs to; passwords are stored coded all the same.
//
// User and server names are kept as XML 1.0 can hold them: each character it cannot hold (a control
// character, an unpaired surrogate) becomes U+FFFD where a name is given, in setters and lookups alike, so
// no name can make a save fail.
//
// Thread rules: one thread at a time. Objects shared by counted reference stay on the user-interface thread,
// and the alerts REQUIRE the user-interface thread (debug builds abort on other threads). Objects see each
// other's saved changes when they are built and when they save.
class OrvaneInfo {
 public:
  using UserPasswordStore = Core::UserPasswordStore;

  // Creates the folder when missing and reads the settings.
  OrvaneInfo();
  OrvaneInfo(const OrvaneInfo&) = delete;
  OrvaneInfo& operator=(const OrvaneInfo&) = delete;

  // Forgets the last user name unless that user is remembered, then writes the file.
  void SaveOrvaneInfo();

  QN::UniString GetLastUserName() const { return current_.lastUserName; }
  void SetLastUserName(const QN::UniString& user);
  QN::UniString GetLastServerName() const { return current_.lastServerName; }
  void SetLastServerName(const QN::UniString& server);
  // Only for a remembered user: sets its default password and makes it the last user.
  void SetLastUserNameAndPassword(const QN::UniString& user, const QN::UniString& password);

  // True until the user asks not to see the dialog again (also when no file says otherwise).
  bool ShowMailSendErrorDialog() const { return current_.showMailSendErrorDialog; }
  void SetShowMailSendErrorDialog(bool show) { current_.showMailSendErrorDialog = show; }

  // The password store's operations (see Core::UserPasswordStore).
  void AddUser(const QN::UniString& user, const QN::UniString& password, const QN::UniString& server);
  QN::UniString GetUserPassword(const QN::UniString& user, const QN::UniString& server) const;
  QN::UniString GetUserPasswordFor(const QN::UniString& user, const UserPasswordStore::ServerTest& isServer) const;
  void SetUserPassword(const QN::UniString& user, const QN::UniString& password, const QN::UniString& server);
  QN::UniString GetUserDefaultPassword(const QN::UniString& user) const;
  void SetUserDefaultPassword(const QN::UniString& user, const QN::UniString& password);
  bool IsUserInList(const QN::UniString& user) const;
  bool IsUserInServerList(const QN::UniString& user, const QN::UniString& server) const;
  bool IsUserInDefaultList(const QN::UniString& user) const;
  const UserPasswordStore::DefaultPasswordTable* GetUserList() const;
  uint32_t GetUserNumber() const;
  // Forgets the user; when it is the last user, the last user name is emptied.
  void RemoveUser(const QN::UniString& user);

  // Whether the credentials of a project location must be checked again: false only when no user is
  // remembered; otherwise whether the password remembered for the location's user and server differs from
  // the location's. True on any error.
  bool UserToBeChecked(const IO::Location& projectLocation) const;
  // Whether a server can hold shared projects: version 14.0 or later.
  static bool IsAvailableVersionForProjects(const ServerData& server);

 private:
  // The settings as an object holds them, or as a file holds them.
  struct Settings {
    UserPasswordStore store;
    QN::UniString lastUserName;
    QN::UniString lastServerName;
    bool showMailSendErrorDialog = true;
    // A newer release's file: its DataVersion (0 for a file of this release or an earlier one).
    uint16_t newerVersion = 0;
    // A newer release's password block (also in a file of this release's version).
    bool newerPasswordBlock = false;
    // When a save read a file of either (FileWithChanges), the elements of its root as they are, which the save
    // writes back: all of them in a newer release's file, the password block in a file with a newer block.
    OVC::Inner::XMLElementTree newerElements;

    bool KeepsNewerElements() const { return newerVersion != 0 || newerPasswordBlock; }

    // Makes here the changes that turned `from` into `to` (see UserPasswordStore::ApplyChanges).
    void ApplyChanges(const Settings& from, const Settings& to);
  };

  // Reads the file into the settings, reporting its failures to the user (alert 32006 naming the file) with
  // empty settings.
  void ReadFromDisc();
  // Reads the file as it is now into `settings`: "OrvaneInfo_v2.xml", or while that is missing or was
  // never written, the previous release's file (ConvertFromPrevVersion). Failures throw: FileOpenningError
  // or ErrorReadingFile naming the file read, QN::InterruptedException, and whatever else reading met.
  void ReadSettings(Settings& settings) const;
  void ConvertFromPrevVersion(Settings& settings) const;
  // Writes this object's changes into the file under the lock and takes the result as its settings.
  void WriteToDisc();
  // The file as it is now with this object's changes made in it, a newer release's file with its elements
  // (ReadNewerElements); a damaged file counts as empty, after a copy was kept (KeepDamagedFile).
  Settings FileWithChanges() const;
  // Keeps a copy of the damaged settings file beside it, copied a piece at a time since a damaged file may be of
  // any size; throws a file exception when none can be made.
  void KeepDamagedFile() const;
  void ClearData();

  using ReadLayout = void (*)(QN::XMLIChannel* channel, Settings& settings);
  // Reads one settings file with `readLayout`; a failed read throws ErrorReadingFile naming `file`.
  static void ReadFile(const IO::Location& file, ReadLayout readLayout, Settings& settings);
  static void ReadCurrentLayout(QN::XMLIChannel* channel, Settings& settings);
  static void ReadPreviousLayout(QN::XMLIChannel* channel, Settings& settings);
  static void ReadNewerElements(QN::XMLIChannel* channel, Settings& settings);
  static void WriteDocument(QN::XMLOChannel* channel, const Settings& settings);
  // Writes the newer release's elements as they were, with this release's settings in the places of its own.
  static void WriteIntoNewerElements(QN::XMLOChannel* channel, const Settings& settings);
  // Writes this release's element `name` of the layout with its value in `settings`.
  static void WriteSetting(QN::XMLOChannel* channel, const Settings& settings, const QN::UniString& name);
  // Writes the password block: into the newer release's block kept in `settings` when it holds one.
  static void WritePasswords(QN::XMLOChannel* channel, const Settings& settings);
  bool HasFolder() const { return !folder_.IsEmpty(); }

  IO::Location folder_;  // empty when the roaming profile folder is unavailable
  IO::Location file_;
  Settings current_;
  Settings read_;  // the settings as this object read or last saved them
};

}  // namespace Orvane::Server::ManagementTool::GUI
