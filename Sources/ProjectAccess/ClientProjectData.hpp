#pragma once

#include <cstdint>
#include <memory>

#include <IO/Location.hpp>
#include <Orvane/Server/Management/V1/Project.hpp>
#include <Orvane/Server/Management/V2/Project.hpp>
#include <QN/TS/EventSource.hpp>
#include <QN/UniString.hpp>

#include "ProjectAccess/ClientProjectDataObserver.hpp"

namespace OVC {

class ClientProjectConnectionManager;

// The editable description of a project about to be shared on a server, or whose settings are administered:
// the server and login to use, the server's project record (name, description, category status, members),
// the template to start from and whether the latest project settings are used. Each setter that tells its
// observers does so only when the value really changes (texts compared exactly, case included; the status
// by value; locations by equality), on the setter's thread.
//
// Thread rules: one thread at a time. Attach and Detach: any thread.
class ClientProjectData : public QN::TS::EventSource {
 public:
  using Field = ClientProjectDataObserver::ChangedField;

  // A new project (InitNewProject).
  ClientProjectData();
  // The server, port, login and password of the manager's project; a new project without one.
  explicit ClientProjectData(const ClientProjectConnectionManager* manager);
  // Tells nobody: no observer can be attached yet.
  ClientProjectData(const QN::UniString& projectName, const QN::UniString& description, const QN::UniString& serverName,
                    int16_t serverPort, const QN::UniString& userName, const QN::UniString& password,
                    Orvane::Server::Management::V1::ProjectStatus status, const IO::Location& templateLocation,
                    bool usingLatestProjectSettings);
  // A copy has no observers.
  ClientProjectData(const ClientProjectData& other);
  ClientProjectData& operator=(const ClientProjectData& other);
  ~ClientProjectData() override;

  void Attach(ClientProjectDataObserver& observer) { QN::TS::EventSource::Attach(observer); }
  void Detach(ClientProjectDataObserver& observer) { QN::TS::EventSource::Detach(observer); }

  QN::UniString GetServerName() const { return serverName_; }
  int16_t GetServerPort() const { return serverPort_; }
  QN::UniString GetUserName() const { return userName_; }
  QN::UniString GetPassword() const { return password_; }
  QN::UniString GetProjectName() const { return project_->GetName(); }
  QN::UniString GetProjectDescription() const { return project_->GetDescription(); }
  Orvane::Server::Management::V1::ProjectStatus GetCategory() const { return project_->GetStatus(); }
  IO::Location GetTemplateLocation() const { return templateLocation_; }
  const Orvane::Server::Management::V2::Project& GetProject() const { return *project_; }
  void SetProject(const Orvane::Server::Management::V2::Project& project) { *project_ = project; }
  bool IsUsingLatestProjectSettings() const { return usingLatestProjectSettings_; }
  void SetUsingLatestProjectSettings(bool used) { usingLatestProjectSettings_ = used; }

  void SetServerName(const QN::UniString& serverName);
  void SetServerPort(int16_t serverPort);
  void SetUserName(const QN::UniString& userName);
  void SetPassword(const QN::UniString& password);
  void SetProjectName(const QN::UniString& projectName);
  void SetProjectDescription(const QN::UniString& description);
  void SetCategory(Orvane::Server::Management::V1::ProjectStatus status);
  void SetTemplateLocation(const IO::Location& templateLocation);

  // The project's members become the single member "everyone" (V1::GroupIdentifiers::EveryOne).
  void InitMemberList();
  // Clears server, port, login and password without telling, makes the members "everyone", sets the status
  // to 1 (telling only when it changes), clears the template and the latest-settings flag.
  void InitNewProject();
  // The project location (scheme "orvane") of server, port, project name, login and password.
  void ToOrvaneLocation(IO::Location& location) const;

 private:
  // Assigns and tells the observers when the value differs.
  template <typename T>
  void Change(T& field, const T& value, Field::Value changed);
  void Notify(Field::Value changed) const;

  QN::UniString serverName_;
  int16_t serverPort_ = 0;
  QN::UniString userName_;
  QN::UniString password_;
  std::unique_ptr<Orvane::Server::Management::V2::Project> project_;
  IO::Location templateLocation_;
  bool usingLatestProjectSettings_ = false;
};

}  // namespace OVC
