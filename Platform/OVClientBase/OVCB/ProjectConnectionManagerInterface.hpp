#pragma once

#include <cstdint>

#include <IO/Location.hpp>
#include <QN/UniString.hpp>

namespace OVCB {

class CachedProjectInfo;
class FDSignalClient;
class UserAttributes;

// The connection manager of one opened shared project as the project's users see it: the project's
// location and login, its cache descriptor, the user's attributes, and the project's signal client.
// OVCB::ProjectConnectionManager is the client base's implementation.
//
// Thread rules: user-interface thread only. GetHost, GetPort, GetLoginName, GetPassword, GetSessionId,
// GetProjectId, IsSecondary and GetSignalClient: one thread at a time (workers copy them once, while the
// user-interface thread changes nothing).
class ProjectConnectionManagerInterface {
 public:
  virtual ~ProjectConnectionManagerInterface() = default;

  // The server, port, login name, plain password and project name of the project location.
  virtual QN::UniString GetHost() const = 0;
  virtual uint16_t GetPort() const = 0;
  virtual QN::UniString GetLoginName() const = 0;
  virtual QN::UniString GetPassword() const = 0;
  virtual QN::UniString GetProjectName() const = 0;
  // The descriptor's user name, user id, logon id, project id and session id; empty or 0 without one.
  virtual QN::UniString GetUserName() const = 0;
  virtual QN::UniString GetUserId() const = 0;
  virtual int32_t GetLogonId() const = 0;
  virtual QN::UniString GetProjectId() const = 0;
  virtual QN::UniString GetSessionId() const = 0;
  // Takes ownership of `attributes` (may be null) and frees the attributes held before.
  virtual void SetUserAttributes(UserAttributes* attributes) = 0;
  // The attributes last handed over, or null.
  virtual const UserAttributes* GetUserAttributes() const = 0;
  // The project location the manager was made on (with the latest password).
  virtual IO::Location GetOrvaneLocation() const = 0;
  // The descriptor's cache folder; empty without a descriptor.
  virtual IO::Location GetCacheFolderLocation() const = 0;
  // The project's signal client; null for a secondary manager.
  virtual FDSignalClient* GetSignalClient() const = 0;
  // Frees the descriptor (the cache folder stays as it is).
  virtual void RemoveCachedProjectInfo() = 0;
  // A secondary manager works beside the primary one of the project: it has no signal client.
  virtual bool IsSecondary() const = 0;
  // Called when a transaction was committed through the manager.
  virtual void TransactionComitted() = 0;
  // Takes ownership of `descriptor` (may be null) and frees the one held before. `existing` tells whether
  // it describes a cache that existed already.
  virtual void SetCachedProjectInfo(CachedProjectInfo* descriptor, bool existing) = 0;
  // The descriptor handed over, or null.
  virtual CachedProjectInfo* GetCachedProjectInfo() = 0;
  virtual const CachedProjectInfo* GetCachedProjectInfo() const = 0;
};

}  // namespace OVCB
