#pragma once

#include <cstdint>

#include <IO/Location.hpp>
#include <IO/Name.hpp>
#include <QN/Array.hpp>
#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>

namespace OVCB {

// The client base's view of the descriptor of one project's local cache folder: who the user is on which
// server, which project and session the cache belongs to, and which entries of the folder the descriptor
// owns. The client library implements it. Each public operation calls the protected hook of the same name
// (with a leading underscore and the marker VMMarker first) and returns its result; texts come back as copies.
//
// Thread rules: one thread at a time. Implementations may narrow it.
class CachedProjectInfo {
 public:
  enum VM : int32_t { VMMarker = 0 };
  using PermissionSet = QN::HashSet<QN::UniString>;

  virtual ~CachedProjectInfo() = default;

  // Seconds since 1970 of the descriptor file's last change, as last read or written.
  int32_t GetLastModificationTime() const { return _GetLastModificationTime(VMMarker); }
  QN::UniString GetServerName() const { return _GetServerName(VMMarker); }
  int16_t GetPort() const { return _GetPort(VMMarker); }
  QN::UniString GetProjectName() const { return _GetProjectName(VMMarker); }
  QN::UniString GetPassword() const { return _GetPassword(VMMarker); }
  // The user's name as the project's member list gives it.
  QN::UniString GetUserName() const { return _GetUserName_(VMMarker); }
  QN::UniString GetLoginName() const { return _GetLoginName(VMMarker); }
  QN::UniString GetUserId() const { return _GetUserId(VMMarker); }
  QN::UniString GetSessionId() const { return _GetSessionId(VMMarker); }
  QN::UniString GetProjectId() const { return _GetProjectId(VMMarker); }
  // Whether the cache holds changes not yet sent.
  bool IsChanges() const { return _IsChanges(VMMarker); }
  bool IsReservation() const { return _IsReservation(VMMarker); }
  IO::Location GetCacheFolderLocation() const { return _GetCacheFolderLocation(VMMarker); }
  int32_t GetLogonId() const { return _GetLogonId(VMMarker); }
  QN::UniString GetRoleName() const { return _GetRoleName(VMMarker); }
  PermissionSet GetPermissions() const { return _GetPermissions(VMMarker); }
  // Appends the names of the cache folder's entries that belong to the descriptor itself.
  void GetCacheEntryList(QN::Array<IO::Name>& entries) const { _GetCacheEntryList(VMMarker, entries); }
  void SetChanges(bool changes) { _SetChanges(VMMarker, changes); }
  void SetSessionId(const QN::UniString& sessionId) { _SetSessionId(VMMarker, sessionId); }
  void SetProjectForcedOffline(bool forcedOffline) { _SetProjectForcedOffline(VMMarker, forcedOffline); }
  bool IsProjectForcedOffline() const { return _IsProjectForcedOffline(VMMarker); }

 protected:
  CachedProjectInfo() = default;
  CachedProjectInfo(const CachedProjectInfo&) = default;
  CachedProjectInfo& operator=(const CachedProjectInfo&) = default;

  virtual int32_t _GetLastModificationTime(VM) const = 0;
  virtual QN::UniString _GetServerName(VM) const = 0;
  virtual int16_t _GetPort(VM) const = 0;
  virtual QN::UniString _GetProjectName(VM) const = 0;
  virtual QN::UniString _GetPassword(VM) const = 0;
  virtual QN::UniString _GetUserName_(VM) const = 0;
  virtual QN::UniString _GetLoginName(VM) const = 0;
  virtual QN::UniString _GetUserId(VM) const = 0;
  virtual QN::UniString _GetSessionId(VM) const = 0;
  virtual QN::UniString _GetProjectId(VM) const = 0;
  virtual bool _IsChanges(VM) const = 0;
  virtual bool _IsReservation(VM) const = 0;
  virtual IO::Location _GetCacheFolderLocation(VM) const = 0;
  virtual int32_t _GetLogonId(VM) const = 0;
  virtual QN::UniString _GetRoleName(VM) const = 0;
  virtual PermissionSet _GetPermissions(VM) const = 0;
  virtual void _GetCacheEntryList(VM, QN::Array<IO::Name>& entries) const = 0;
  virtual void _SetChanges(VM, bool changes) = 0;
  virtual void _SetSessionId(VM, const QN::UniString& sessionId) = 0;
  virtual void _SetProjectForcedOffline(VM, bool forcedOffline) = 0;
  virtual bool _IsProjectForcedOffline(VM) const = 0;
};

}  // namespace OVCB
