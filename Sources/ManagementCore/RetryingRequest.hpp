#pragma once

#include <functional>
#include <vector>

#include <QN/Ref.hpp>
#include <QN/UniString.hpp>

#include "ManagementCore/RequestTask.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"

namespace Orvane::Server::ManagementTool::Core {

// Runs one request task on the connection manager's worker behind the current waiting strategy, and tells a
// failure to the user through the strategy's alert; "Try again" repeats the same task once the caller's
// reconnection is ready. A wait that ended while the task still runs has no status yet: it is neither told
// nor repeated.
//
// Thread rules: one thread at a time (the caller's thread; the task runs on the worker).
class RetryingRequest {
 public:
  enum class Outcome { Succeeded, Cancelled, Silent, NotRepeated, ResetFailed };
  struct Result {
    Outcome outcome;
    ServerConnectionManager::ErrorType status;
  };
  // What a wait that ended without a result gives: NotRepeated (the strategy is not asked whether the user
  // cancelled, so a failure behind the waiting dialog is still told), or Cancelled (the user's Cancel, and a
  // wait that ended before the attempt did).
  enum class NoResult { NotRepeated, Cancelled };
  // How a failed request is told.
  struct Options {
    // The object a failure alert speaks of, and its name (null: none).
    ServerConnectionManager::ObjectType object = ServerConnectionManager::NoObject;
    const QN::UniString* name = nullptr;
    // Failure statuses that end the request without an alert (Outcome::Silent).
    std::vector<ServerConnectionManager::ErrorType> silent = {};
    NoResult noResult = NoResult::NotRepeated;
  };
  // What the caller's preparation for "Try again" gives: Ready repeats the task; Failed ends with
  // Outcome::ResetFailed, NoRepository with Outcome::NotRepeated.
  enum class Reconnection { Ready, Failed, NoRepository };
  using Reconnect = std::function<Reconnection()>;

  // Runs `task` until it succeeds or a failure ends the request; `reconnect` runs after each "Try again".
  static Result Run(const QN::CountedPtr<RequestTask>& task, const Options& options, const Reconnect& reconnect);
};

}  // namespace Orvane::Server::ManagementTool::Core
