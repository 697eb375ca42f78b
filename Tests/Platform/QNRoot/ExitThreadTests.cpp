#include <gtest/gtest.h>

#include <QN/PooledExecutor.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/Thread.hpp>

namespace QN {
namespace {

// A process-wide object that stops its executor when the process exits, after the loader thread's
// thread-local objects are gone: the stop must still wait for the worker and know the current thread.
class StoppedAtExit {
 public:
  ~StoppedAtExit() {
    executor.Shutdown();
    executor.WaitTermination(500);
    executor.Cancel();
    executor.WaitTermination();
    if (!Thread::IsMain()) std::abort();
  }
  PooledExecutor executor{1, 1, 300000};
};

TEST(ExitTest, AStaticExecutorStopsCleanlyAtProcessExit) {
  static StoppedAtExit holder;
  bool ran = false;
  ASSERT_TRUE(holder.executor.Execute(RunnableTask::FromFunction([&] { ran = true; })));
  holder.executor.Wait();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace QN
