/*
 * Checks that a runnable started on a worker thread is handed to the user-interface thread, and
 * that one started there runs directly.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <OVCB/MessageLoopRunnable.hpp>
#include <QN/MessageLoop.hpp>
#include <QN/Thread.hpp>

namespace {

TEST(MessageLoopRunnable, RunsTheTaskOnTheUserInterfaceThreadEvenWhileTheLoopRefusesTasks) {
  auto& loop = QN::MessageLoop::GetInstance();
  std::atomic<int> runs{0};
  std::atomic<bool> onMain{false};
  OVCB::MessageLoopRunnable runnable(QN::RunnableTask::FromFunction([&] {
    onMain = QN::Thread::IsMain();
    ++runs;
  }));
  loop.SetRunnableProcessingEnabled(false);
  std::thread worker([&] { runnable.Run(); });
  // The loop is not pumped before this join, so Run must return without waiting for its task.
  worker.join();
  EXPECT_EQ(runs.load(), 0) << "never inline on the worker";
  EXPECT_TRUE(loop.PumpUntil([&] { return runs.load() == 1; }, 5000));
  EXPECT_TRUE(onMain.load());
  runnable.Run();
  EXPECT_EQ(runs.load(), 2) << "on the user-interface thread it runs at once";
  loop.Reset();
}

}  // namespace
