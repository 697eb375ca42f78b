/*
 * Checks that tasks which worker threads post to the message loop run while a modal dialog is
 * open, and that each worker's tasks keep their order. Opening the dialog starts the workers,
 * whose tasks append numbers to the dialog's `results`. The dialog counts them when idle and asks
 * to be closed once the expected number is there, which lets `Invoke` return to the test.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <OVCTest/DialogTest.hpp>
#include <QN/MessageLoop.hpp>
#include <QN/RunnableTask.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

namespace {

// A dialog that nobody clicks: it closes when the workers' results have all arrived on its loop.
class WaitingDialog : public VX::ModalDialog, public VX::PanelObserver {
 public:
  WaitingDialog(int64_t module, int expected) : VX::ModalDialog(module, 1), expected_(expected) {
    Attach(static_cast<VX::PanelObserver&>(*this));
    EnableIdleEvent(false);
  }
  ~WaitingDialog() override { Detach(static_cast<VX::PanelObserver&>(*this)); }

  // Runs on the user-interface thread, posted by a worker.
  void ResultArrived(int value) { results.push_back(value); }
  void PanelIdle(const VX::PanelIdleEvent&) override {
    // `closing_` keeps a further idle event, arriving before the dialog has closed, from posting a
    // second close request.
    if (static_cast<int>(results.size()) == expected_ && !closing_) {
      closing_ = true;
      PostCloseRequest(1);
    }
  }

  std::vector<int> results;

 private:
  int expected_;
  bool closing_ = false;
};

class ModalLoopThreadTest : public OVCTest::DialogTest {
 protected:
  OVCTest::TextResources resources_{"dialog 1 modal\n  size 100 50\n  title \"Waiting\""};
};

TEST_F(ModalLoopThreadTest, TasksPostedByWorkersRunInsideTheModalLoopInPostingOrderPerWorker) {
  constexpr int kWorkers = 4;
  constexpr int kPerWorker = 25;
  WaitingDialog dialog(resources_.GetModule(), kWorkers * kPerWorker);
  std::vector<std::thread> workers;
  VX::Testing::OnDialog(1, [&](VX::Testing::DialogDriver&) {
    for (int w = 0; w < kWorkers; ++w) {
      workers.emplace_back([&dialog, w] {
        for (int i = 0; i < kPerWorker; ++i) {
          // The thousands carry the worker, the rest its sequence number: worker 2's eighth task
          // gives 2007. This holds while `kPerWorker` stays at 1000 or less.
          int value = w * 1000 + i;
          QN::MessageLoop::GetInstance().Post(
              QN::RunnableTask::FromFunction([&dialog, value] { dialog.ResultArrived(value); }));
        }
      });
    }
  });

  EXPECT_TRUE(dialog.Invoke());
  // A joinable std::thread must not be destroyed, and the workers hold a reference to `dialog`.
  for (std::thread& worker : workers) worker.join();

  ASSERT_EQ(dialog.results.size(), static_cast<size_t>(kWorkers * kPerWorker));
  for (int w = 0; w < kWorkers; ++w) {
    // Starts below 0, the first value of worker 0. The comparison is strict, so a task run twice
    // fails too.
    int last = -1;
    for (int value : dialog.results) {
      if (value / 1000 != w) continue;
      EXPECT_GT(value, last);
      last = value;
    }
  }
}

}  // namespace
