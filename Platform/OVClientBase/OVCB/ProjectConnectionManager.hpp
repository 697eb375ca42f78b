#pragma once

#include <cstdint>
#include <memory>

#include <IO/Location.hpp>
#include <OVCB/CachedProjectInfo.hpp>
#include <OVCB/FDSignalClient.hpp>
#include <OVCB/ProjectConnectionManagerInterface.hpp>
#include <OVCB/UserAttributes.hpp>
#include <QN/UniString.hpp>

namespace OVCB {

// The client base's connection manager of one opened shared project, made on the project location. A
// primary manager owns the project's signal client, made on the same location; a secondary one has none.
// It owns the descriptor and the user attributes handed to it; whether the descriptor's cache existed
// before changes nothing here.
//
// Thread rules: user-interface thread only. The getters named in ProjectConnectionManagerInterface: one
// thread at a time.
class ProjectConnectionManager : public ProjectConnectionManagerInterface {
 public:
  struct Secondary {
    enum Value : int32_t { No = 0, Yes = 1 };
  };

  ProjectConnectionManager(const IO::Location& projectLocation, Secondary::Value secondary);
  ~ProjectConnectionManager() override;
  ProjectConnectionManager(const ProjectConnectionManager&) = delete;
  ProjectConnectionManager& operator=(const ProjectConnectionManager&) = delete;

  QN::UniString GetHost() const override;
  uint16_t GetPort() const override { return location_.GetPort(); }
  QN::UniString GetLoginName() const override { return location_.GetUserName(); }
  QN::UniString GetPassword() const override;
  QN::UniString GetProjectName() const override;
  QN::UniString GetUserName() const override;
  QN::UniString GetUserId() const override;
  int32_t GetLogonId() const override;
  QN::UniString GetProjectId() const override;
  QN::UniString GetSessionId() const override;
  void SetUserAttributes(UserAttributes* attributes) override { attributes_.reset(attributes); }
  const UserAttributes* GetUserAttributes() const override { return attributes_.get(); }
  IO::Location GetOrvaneLocation() const override { return location_; }
  IO::Location GetCacheFolderLocation() const override;
  FDSignalClient* GetSignalClient() const override { return signalClient_.get(); }
  void RemoveCachedProjectInfo() override { descriptor_.reset(); }
  bool IsSecondary() const override { return secondary_ == Secondary::Yes; }
  void TransactionComitted() override {}
  void SetCachedProjectInfo(CachedProjectInfo* descriptor, bool existing) override;
  CachedProjectInfo* GetCachedProjectInfo() override { return descriptor_.get(); }
  const CachedProjectInfo* GetCachedProjectInfo() const override { return descriptor_.get(); }

 protected:
  // The project location with a new password: the manager and its signal client take it.
  void PasswordChanged(const IO::Location& projectLocation);

 private:
  IO::Location location_;
  Secondary::Value secondary_;
  std::unique_ptr<FDSignalClient> signalClient_;
  std::unique_ptr<CachedProjectInfo> descriptor_;
  std::unique_ptr<UserAttributes> attributes_;
};

}  // namespace OVCB
