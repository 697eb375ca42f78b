#include "UserInterface/RunBehindWaitingDialog.hpp"

#include <memory>

#include <QN/Condition.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Lock.hpp>
#include <QN/Ref.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/Synchronized.hpp>
#include <QN/ThreadAnnotations.hpp>

#include "ManagementCore/AsyncTaskExecuting.hpp"
#include "ManagementCore/UserAsyncTaskExecutingImplementation.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

// As long as the repository managers let a request run before the waiting dialog shows.
constexpr uint32_t kDialogDelayMs = 2000;
// How long one wait for a sent request's end lasts before it looks again.
constexpr int64_t kEndPollMs = 1000;

class WorkTask : public Core::AsyncTaskExecuting::Task {
 public:
  explicit WorkTask(std::function<void()> work) : work_(std::move(work)) {}

 protected:
  bool RunTask() override {
    work_();
    return true;
  }

 private:
  const std::function<void()> work_;
};

bool Run(std::function<void()> work, Core::WaitEnd* end) {
  QN::CountedPtr<WorkTask> task = QN::MakeCounted<WorkTask>(std::move(work));
  return Core::GetUserAsyncTaskExecutingImplementation()->ExecuteTask(task, /*executor=*/nullptr, kDialogDelayMs, end);
}

// Where a request stands, shared by its work's thread and the caller's waits.
//
// Thread rules: any thread.
class RequestState final : public SendPermit {
 public:
  bool Send() override {
    QN::Synchronized hold(lock_);
    if (stage_ == Stage::GivenUp) return false;
    stage_ = Stage::Sent;
    return true;
  }
  // The caller gives the work up unless it was sent or ended: true when nothing was sent nor will be.
  bool GiveUp() {
    QN::Synchronized hold(lock_);
    if (stage_ != Stage::Unsent) return false;
    stage_ = Stage::GivenUp;
    return true;
  }
  void Finish() {
    QN::Synchronized hold(lock_);
    finished_ = true;
    changed_.NotifyAll();
  }
  void WaitUntilFinished() {
    QN::Synchronized hold(lock_);
    try {
      while (!finished_) changed_.WaitFor(kEndPollMs);
    } catch (const QN::InterruptedException&) {
      // The waiting thread is stopped (the process ends): nobody is left to tell.
    }
  }

 private:
  enum class Stage { Unsent, Sent, GivenUp };

  QN::Lock lock_;
  QN::Condition changed_{lock_};
  Stage stage_ QN_GUARDED_BY(lock_) = Stage::Unsent;
  bool finished_ QN_GUARDED_BY(lock_) = false;
};

}  // namespace

bool RunBehindWaitingDialog(std::function<void()> work) { return Run(std::move(work), /*end=*/nullptr); }

bool RunUntilAnswered(std::function<void(SendPermit& permit)> work) {
  auto state = std::make_shared<RequestState>();
  Core::WaitEnd end = Core::WaitEnd::NotCancelled;
  bool ended = Run(
      [state, work = std::move(work)] {
        QN::ScopeExit finish([&state] { state->Finish(); });
        work(*state);
      },
      &end);
  if (!ended && state->GiveUp()) return false;
  // Sent: the wait goes on as long as the user gives it up.
  while (!ended && end == Core::WaitEnd::CancelledByUser) {
    ended = Run([state] { state->WaitUntilFinished(); }, &end);
  }
  // A wait refused (another waiting dialog is up, whose loop this runs in) waits here.
  if (!ended) state->WaitUntilFinished();
  return true;
}

}  // namespace Orvane::Server::ManagementTool::GUI
