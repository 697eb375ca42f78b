/*
 * Runs the notifier directly on the test's thread and counts the updates that reach the observer.
 * The notifier goes through an ObserverLink, so cutting the link stops the updates while the
 * observer itself lives on. The message loop's two switches must both be on as well.
 */
#include <memory>

#include <gtest/gtest.h>

#include <QN/MessageLoop.hpp>
#include <QN/ScopeExit.hpp>

#include "Monitoring/LogRefreshNotifier.hpp"
#include "RecordingObserver.hpp"

namespace {

TEST(LogRefreshNotifierTest, UpdatesTheUserInterfaceOnlyWhileTheLoopRunsTasksAndTheLinkIsWhole) {
  struct Row {
    const char* name;
    bool processing;
    bool accepting;
    bool cut;
    int updates;
  };
  const Row rows[] = {
      {"the loop runs tasks", true, true, false, 1},
      {"runnable processing off", false, true, false, 0},
      {"tasks refused", true, false, false, 0},
      {"the link cut", true, true, true, 0},
  };
  QN::MessageLoop& loop = QN::MessageLoop::GetInstance();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    loop.SetRunnableProcessingEnabled(row.processing);
    loop.SetAcceptingTasks(row.accepting);
    // The loop is one shared instance, so each row puts both switches back before the next row or
    // test runs.
    QN::ScopeExit restore([&] {
      loop.SetRunnableProcessingEnabled(true);
      loop.SetAcceptingTasks(true);
    });
    MonitoringTest::RecordingObserver observer;
    auto link = std::make_shared<ObserverLink>(&observer);
    if (row.cut) link->Cut();
    LogRefreshNotifier(link).Run();
    EXPECT_EQ(observer.PerformanceUpdates(), row.updates);
  }
}

// The observer may end its worker from within the update, which cuts the link the call goes through.
TEST(LogRefreshNotifierTest, TheObserverMayCutTheLinkFromWithinTheUpdate) {
  struct CuttingObserver : MonitoringTest::RecordingObserver {
    void UpdatePerformanceUI() override {
      RecordingObserver::UpdatePerformanceUI();
      link->Cut();
    }
    std::shared_ptr<ObserverLink> link;
  } observer;
  // The link needs the observer's address, so it can only be set once the observer exists.
  observer.link = std::make_shared<ObserverLink>(&observer);
  LogRefreshNotifier(observer.link).Run();
  // The first run cut the link after its update, so this one must add nothing to the count.
  LogRefreshNotifier(observer.link).Run();
  EXPECT_EQ(observer.PerformanceUpdates(), 1);
}

}  // namespace
