#pragma once

#include <atomic>

#include <QN/Condition.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Lock.hpp>
#include <QN/ThreadAnnotations.hpp>

#include "ManagementCore/AsyncTaskExecuting.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"

namespace Orvane::Server::ManagementTool::Core {

// The base of the repository managers' request tasks: runs Execute on the worker and turns its exception
// into an error status, which the caller reads once the attempt has ended (HasRun). Exceptions of the base
// library's family are logged and mapped by StatusOf; any other exception gives OtherError. Nothing leaves
// RunTask as an exception.
//
// Thread rules: any thread. The caller builds the task and reads its status and results; the worker runs
// it. The status is atomic; results are read only once HasRun() is true.
class RequestTask : public AsyncTaskExecuting::Task {
 public:
  // The status of the last attempt. Meaningful once HasRun().
  ServerConnectionManager::ErrorType GetStatus() const { return status_.load(std::memory_order_acquire); }
  // Whether an attempt ended (its status is final).
  bool HasRun() const { return ran_.load(std::memory_order_acquire); }
  // Marks the start of an attempt: HasRun is false until it ends. Called before each submission.
  void BeginAttempt();
  // Waits (bounded) until the last attempt handed over its outcome completely, so the task may be run
  // again; false when it did not.
  bool WaitUntilIdle();

 protected:
  RequestTask() = default;

  void Run() override;
  bool RunTask() override;
  // The request itself; throws on failure.
  virtual void Execute() {}
  // The status for an exception of the base library's family that Execute threw (it was logged already).
  virtual ServerConnectionManager::ErrorType StatusOf(const QN::QNException& e) = 0;
  // Whether `e` is a `Failure` (or derived from it).
  template <typename Failure>
  static bool Is(const QN::QNException& e) {
    return dynamic_cast<const Failure*>(&e) != nullptr;
  }

 private:
  void SetRunning(bool running);
  bool Finish(ServerConnectionManager::ErrorType status);

  std::atomic<ServerConnectionManager::ErrorType> status_{ServerConnectionManager::NoError};
  std::atomic<bool> ran_{false};
  QN::Lock idleLock_;
  QN::Condition idle_{idleLock_};
  bool running_ QN_GUARDED_BY(idleLock_) = false;
};

}  // namespace Orvane::Server::ManagementTool::Core
