#include "UserInterface/RunBehindWaitingDialog.hpp"

#include <QN/Ref.hpp>

#include "ManagementCore/AsyncTaskExecuting.hpp"
#include "ManagementCore/UserAsyncTaskExecutingImplementation.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

// As long as the repository managers let a request run before the waiting dialog shows.
constexpr uint32_t kDialogDelayMs = 2000;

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

}  // namespace

bool RunBehindWaitingDialog(std::function<void()> work) {
  QN::CountedPtr<WorkTask> task = QN::MakeCounted<WorkTask>(std::move(work));
  return Core::GetUserAsyncTaskExecutingImplementation()->ExecuteTask(task, /*executor=*/nullptr, kDialogDelayMs,
                                                                      /*end=*/nullptr);
}

}  // namespace Orvane::Server::ManagementTool::GUI
