/*
 * Tries a login and records how far it got. RunTask connects, logs in and then asks for the group
 * membership through IsUserInGroup, setting a flag after each step, so the flags show where a
 * failed check stopped. Copies take over the inputs and the flags as they stand at that moment.
 */
#include "ManagementCore/SetServerConnectionTask.hpp"

#include <OVCB/Exceptions.hpp>
#include <OVCB/OrvaneClient.hpp>

#include "ManagementCore/ManagementAddress.hpp"
#include "ManagementCore/ServerQueries.hpp"

namespace Orvane::Server::ManagementTool::GUI {

SetServerConnectionTask::SetServerConnectionTask(const QN::UniString& host, short port, const QN::UniString& user,
                                                 const QN::UniString& password,
                                                 Core::UserGroupType::Value requiredGroup, bool skipVersionCheck)
    : host_(host),
      port_(port),
      user_(user),
      password_(password),
      requiredGroup_(requiredGroup),
      skipVersionCheck_(skipVersionCheck) {}

// Atomics cannot be copied, so each flag is loaded and the new task starts from that value.
SetServerConnectionTask::SetServerConnectionTask(const SetServerConnectionTask& other)
    : Core::AsyncTaskExecuting::Task(other),
      host_(other.host_),
      port_(other.port_),
      user_(other.user_),
      password_(other.password_),
      requiredGroup_(other.requiredGroup_),
      skipVersionCheck_(other.skipVersionCheck_),
      connectionSucceeded_(other.connectionSucceeded_.load()),
      userAuthenticated_(other.userAuthenticated_.load()),
      serverCompatible_(other.serverCompatible_.load()),
      userInRequiredGroup_(other.userInRequiredGroup_.load()) {}

SetServerConnectionTask& SetServerConnectionTask::operator=(const SetServerConnectionTask& other) {
  if (this == &other) return *this;
  Core::AsyncTaskExecuting::Task::operator=(other);
  host_ = other.host_;
  port_ = other.port_;
  user_ = other.user_;
  password_ = other.password_;
  requiredGroup_ = other.requiredGroup_;
  skipVersionCheck_ = other.skipVersionCheck_;
  connectionSucceeded_ = other.connectionSucceeded_.load();
  userAuthenticated_ = other.userAuthenticated_.load();
  serverCompatible_ = other.serverCompatible_.load();
  userInRequiredGroup_ = other.userInRequiredGroup_.load();
  return *this;
}

bool SetServerConnectionTask::RunTask() {
  // Each run reports its own outcome, not one left from an earlier run or from the task it was copied from.
  connectionSucceeded_ = false;
  userAuthenticated_ = false;
  // Starts as true because only the version exception proves the opposite; after any other failure
  // it stays true.
  serverCompatible_ = true;
  userInRequiredGroup_ = false;
  try {
    OVCB::OrvaneClient client(host_, Core::PortValue(port_), /*option=*/false);
    connectionSucceeded_ = true;
    // The result is false although the connection worked, so a caller who only tests the
    // connection must read connectionSucceeded_.
    if (user_.IsEmpty() || password_.IsEmpty()) return false;
    if (skipVersionCheck_) {
      client.AuthenticateWithoutVersionCheck(user_, password_);
    } else {
      client.Authenticate(user_, password_);
    }
    userAuthenticated_ = client.IsAuthenticated();
    // This logs in a second time, through the management repository, and uses the client's host
    // name instead of host_.
    userInRequiredGroup_ = Core::IsUserInGroup(client.GetHostName(), port_, user_, password_, requiredGroup_);
    // For AnyUser the group flag is true without a check, so the login flag has to count as well.
    return userAuthenticated_ && userInRequiredGroup_;
  } catch (const OVCB::IncopatibleServerVersionException&) {
    serverCompatible_ = false;
    return false;
  } catch (...) {
    return false;
  }
}

}  // namespace Orvane::Server::ManagementTool::GUI
