#pragma once

#include <atomic>
#include <cstdint>

#include <QN/UniString.hpp>

#include "ManagementCore/AsyncTaskExecuting.hpp"
#include "ManagementCore/UserGroupType.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// Checks that a user can log in to a server and belongs to a group: connects, logs in (with or without the
// server version check) and asks whether the user is in the required group. The request succeeds when the
// user is authenticated and in the group; the four outcome flags tell the caller what went wrong (each run
// starts them afresh). An empty user name or password connects only.
//
// Thread rules: any thread. RunTask runs on the worker; the outcome flags may be read also while a cancelled
// check still runs (they are then not final).
class SetServerConnectionTask : public Core::AsyncTaskExecuting::Task {
 public:
  SetServerConnectionTask(const QN::UniString& host, short port, const QN::UniString& user,
                          const QN::UniString& password, Core::UserGroupType::Value requiredGroup,
                          bool skipVersionCheck);
  SetServerConnectionTask(const SetServerConnectionTask& other);
  SetServerConnectionTask& operator=(const SetServerConnectionTask& other);

  bool HasServerConnectionSucceeded() const { return connectionSucceeded_; }
  bool HasUserAuthenticationSucceeded() const { return userAuthenticated_; }
  // False only when the server's version does not fit this client.
  bool IsServerCompatible() const { return serverCompatible_; }
  bool IsUserInRequiredGroup() const { return userInRequiredGroup_; }

 protected:
  bool RunTask() override;

 private:
  QN::UniString host_;
  short port_;  // the model port; its unsigned value is the port
  QN::UniString user_;
  QN::UniString password_;
  Core::UserGroupType::Value requiredGroup_;
  bool skipVersionCheck_;
  std::atomic<bool> connectionSucceeded_{false};
  std::atomic<bool> userAuthenticated_{false};
  std::atomic<bool> serverCompatible_{true};
  std::atomic<bool> userInRequiredGroup_{false};
};

}  // namespace Orvane::Server::ManagementTool::GUI
