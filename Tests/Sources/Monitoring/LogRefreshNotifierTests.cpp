#include <gtest/gtest.h>

#include <QN/MessageLoop.hpp>
#include <QN/ScopeExit.hpp>

#include "Monitoring/LogRefreshNotifier.hpp"
#include "RecordingObserver.hpp"

namespace {

TEST(LogRefreshNotifierTest, UpdatesTheUserInterfaceOnlyWhileTheLoopRunsTasks) {
  struct Row {
    const char* name;
    bool processing;
    bool accepting;
    int updates;
  };
  const Row rows[] = {
      {"the loop runs tasks", true, true, 1},
      {"runnable processing off", false, true, 0},
      {"tasks refused", true, false, 0},
  };
  QN::MessageLoop& loop = QN::MessageLoop::GetInstance();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    loop.SetRunnableProcessingEnabled(row.processing);
    loop.SetAcceptingTasks(row.accepting);
    QN::ScopeExit restore([&] {
      loop.SetRunnableProcessingEnabled(true);
      loop.SetAcceptingTasks(true);
    });
    MonitoringTest::RecordingObserver observer;
    LogRefreshNotifier(&observer).Run();
    EXPECT_EQ(observer.PerformanceUpdates(), row.updates);
  }
}

}  // namespace
