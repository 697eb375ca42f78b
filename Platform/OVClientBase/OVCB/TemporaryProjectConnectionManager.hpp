#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <IO/Location.hpp>
#include <OVCB/ProjectConnectionManagerInterface.hpp>
#include <Orvane/Client/OrvaneClient.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>
#include <ServerSim/World.hpp>

namespace OVCB {

// A short-lived, read-only connection manager for one project, made for a single reader (a log reader)
// apart from any opened project: it logs in with the location's user and coded password, opens a read
// session of its own on the project and closes it when destroyed. It has no descriptor, no user attributes
// and no signal client; the getters of those answer empty.
//
// The location is "lan://" + host + "/" + project id with the user, the coded password and the port set;
// `projectId` names the project. Constructing throws what the protocol client throws when the server cannot
// be reached or refuses the login. An unknown project, or one the user may not use, leaves the manager
// without a session (GetSessionId empty), which is no failure of the constructor.
//
// Thread rules: one thread at a time. Unlike the opened project's manager it works on any one thread (a
// worker that reads logs makes it and uses it), and its session is its own.
class TemporaryProjectConnectionManager : public ProjectConnectionManagerInterface {
 public:
  // `secondary` and `findModule13Port` are kept for the caller; the simulated server answers alike.
  TemporaryProjectConnectionManager(const IO::Location& location, bool secondary, bool findModule13Port,
                                    const QN::UniString& projectId);
  ~TemporaryProjectConnectionManager() override;
  TemporaryProjectConnectionManager(const TemporaryProjectConnectionManager&) = delete;
  TemporaryProjectConnectionManager& operator=(const TemporaryProjectConnectionManager&) = delete;

  QN::UniString GetHost() const override { return location_.GetHost(); }
  uint16_t GetPort() const override { return location_.GetPort(); }
  QN::UniString GetLoginName() const override { return location_.GetUserName(); }
  QN::UniString GetPassword() const override;
  QN::UniString GetProjectName() const override { return QN::UniString(); }
  QN::UniString GetUserName() const override { return QN::UniString(); }
  QN::UniString GetUserId() const override { return QN::UniString(); }
  int32_t GetLogonId() const override { return 0; }
  QN::UniString GetProjectId() const override { return projectId_; }
  // The read session this manager opened; empty when it has none.
  QN::UniString GetSessionId() const override { return sessionId_; }
  void SetUserAttributes(UserAttributes* attributes) override;
  const UserAttributes* GetUserAttributes() const override { return nullptr; }
  IO::Location GetOrvaneLocation() const override { return location_; }
  IO::Location GetCacheFolderLocation() const override { return IO::Location(); }
  FDSignalClient* GetSignalClient() const override { return nullptr; }
  void RemoveCachedProjectInfo() override {}
  bool IsSecondary() const override { return secondary_; }
  void TransactionComitted() override {}
  void SetCachedProjectInfo(CachedProjectInfo* descriptor, bool existing) override;
  CachedProjectInfo* GetCachedProjectInfo() override { return nullptr; }
  const CachedProjectInfo* GetCachedProjectInfo() const override { return nullptr; }

  // The logged-in protocol client the manager's connections work with.
  const QN::Ref<Orvane::Client::OrvaneClient>& GetOrvaneClient() const { return client_; }

  // For the read services: admits one call of `operation` on the manager's server. Returns 0, or the
  // response code of a refusal met; throws what the protocol client throws for any other failure met.
  int32_t AdmitCall(const std::string& operation, std::vector<QN::UniString> arguments) const;
  // The world and the key of the server the manager works with (empty when the address led nowhere).
  ServerSim::World& GetWorld() const { return *world_; }
  const QN::UniString& GetServerKey() const { return serverKey_; }

 private:
  void OpenReadSession(int moduleIndex);

  std::shared_ptr<ServerSim::World> world_;
  IO::Location location_;
  bool secondary_;
  QN::UniString projectId_;
  QN::Ref<Orvane::Client::OrvaneClient> client_;
  QN::UniString serverKey_;
  QN::UniString sessionId_;
};

}  // namespace OVCB
