#pragma once

#include <OVCB/ProjectConnectionManagerInterface.hpp>
#include <Orvane/Client/OrvaneClient.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>

namespace OVCB {

// The client base's part of a read or write connection to an opened project: the project's connection
// manager (not owned, may be null) and the protocol client the connection works with (empty until set).
// The connection is ready when it has a manager.
//
// Thread rules: bound to one thread.
class ProjectConnectionBase {
 public:
  virtual ~ProjectConnectionBase() = default;
  ProjectConnectionBase(const ProjectConnectionBase&) = delete;
  ProjectConnectionBase& operator=(const ProjectConnectionBase&) = delete;

  bool IsReady() const { return manager_ != nullptr; }
  ProjectConnectionManagerInterface* GetProjectConnectionManager() const { return manager_; }
  const QN::Ref<Orvane::Client::OrvaneClient>& GetOrvaneClient() const { return client_; }
  void SetOrvaneClient(const QN::Ref<Orvane::Client::OrvaneClient>& client) { client_ = client; }
  // The manager's session id; empty without a manager.
  QN::UniString GetSessionId() const { return manager_ != nullptr ? manager_->GetSessionId() : QN::UniString(); }

 protected:
  ProjectConnectionBase(ProjectConnectionManagerInterface* manager, const QN::Ref<Orvane::Client::OrvaneClient>& client)
      : manager_(manager), client_(client) {}

 private:
  ProjectConnectionManagerInterface* manager_;
  QN::Ref<Orvane::Client::OrvaneClient> client_;
};

}  // namespace OVCB
