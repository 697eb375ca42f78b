#pragma once

#include <cstdint>

#include <IO/Location.hpp>
#include <QN/UniString.hpp>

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
// Saves are serialised between processes by the folder's inter-process lock
// (ConfiguratorAgent::GetSemaphoreName of the folder), waited for at most 10 s of clock time; when the wait
// expires nothing is written and alert 32008 names the file. Reads take no lock.
//
// Problems are reported to the user, never to the caller: a damaged or unreadable file gives empty settings
// and alert 32006 with its path; a failed save shows 32006 (cannot open) or 32008 (cannot write; it names
// the password key file when that is what keeps new passwords from being coded). Without a
// roaming profile folder the settings are empty and every save fails with 32006; nothing is ever written
// elsewhere.
//
// Thread rules: one object is used by one thread at a time (objects shared by counted reference on the
// user-interface thread); the alerts REQUIRE the user-interface thread. Objects do not see each other's
// changes until one saves and the other is built again.
class OrvaneInfo {
 public:
  using UserPasswordStore = Core::UserPasswordStore;

  // Creates the folder when missing and reads the settings.
  OrvaneInfo();
  OrvaneInfo(const OrvaneInfo&) = delete;
  OrvaneInfo& operator=(const OrvaneInfo&) = delete;

  // Forgets the last user name unless that user is remembered, then writes the file.
  void SaveOrvaneInfo();

  QN::UniString GetLastUserName() const { return lastUserName_; }
  void SetLastUserName(const QN::UniString& user) { lastUserName_ = user; }
  QN::UniString GetLastServerName() const { return lastServerName_; }
  void SetLastServerName(const QN::UniString& server) { lastServerName_ = server; }
  // Only for a remembered user: sets its default password and makes it the last user.
  void SetLastUserNameAndPassword(const QN::UniString& user, const QN::UniString& password);

  // True until the user asks not to see the dialog again (also when no file says otherwise).
  bool ShowMailSendErrorDialog() const { return showMailSendErrorDialog_; }
  void SetShowMailSendErrorDialog(bool show) { showMailSendErrorDialog_ = show; }

  // The password store's operations (see Core::UserPasswordStore).
  void AddUser(const QN::UniString& user, const QN::UniString& password, const QN::UniString& server);
  QN::UniString GetUserPassword(const QN::UniString& user, const QN::UniString& server) const;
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
  void ReadFromDisc();
  void ConvertFromPrevVersion();
  void WriteToDisc() const;
  void ClearData();

  using ReadLayout = void (OrvaneInfo::*)(QN::XMLIChannel* channel);
  // Reads one settings file with `readLayout`, reporting its failures to the user (alert 32006 naming
  // `file`) with empty settings.
  void ReadFile(const IO::Location& file, ReadLayout readLayout);
  void ReadCurrentLayout(QN::XMLIChannel* channel);
  void ReadPreviousLayout(QN::XMLIChannel* channel);
  void WriteDocument(QN::XMLOChannel* channel) const;
  bool HasFolder() const { return !folder_.IsEmpty(); }

  UserPasswordStore store_;
  IO::Location folder_;  // empty when the roaming profile folder is unavailable
  IO::Location file_;
  QN::UniString lastUserName_;
  QN::UniString lastServerName_;
  bool showMailSendErrorDialog_ = true;
};

}  // namespace Orvane::Server::ManagementTool::GUI
