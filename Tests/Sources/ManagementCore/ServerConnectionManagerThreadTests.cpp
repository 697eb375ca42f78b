#include <gtest/gtest.h>

#include <atomic>

#include <QN/Condition.hpp>
#include <QN/Lock.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/Synchronized.hpp>

#include "ManagementCore/ServerConnectionManager.hpp"

namespace Orvane::Server::ManagementTool::Core {
namespace {

TEST(ServerConnectionManagerTest, OneInstanceWithOneExecutor) {
  ServerConnectionManager& first = ServerConnectionManager::GetInstance();
  EXPECT_EQ(&first, &ServerConnectionManager::GetInstance());
  EXPECT_EQ(first.GetExecutor(), ServerConnectionManager::GetInstance().GetExecutor());
}

TEST(ServerConnectionManagerTest, RequestsRunOneAfterAnother) {
  QN::PooledExecutor* executor = ServerConnectionManager::GetInstance().GetExecutor();
  QN::Lock lock;
  QN::Condition changed(lock);
  bool firstMayEnd = false;
  bool firstStarted = false;
  int running = 0;
  int mostAtOnce = 0;
  int finished = 0;
  auto request = [&](bool holdUntilReleased) {
    return QN::RunnableTask::FromFunction([&, holdUntilReleased] {
      QN::Synchronized hold(lock);
      mostAtOnce = std::max(mostAtOnce, ++running);
      if (holdUntilReleased) {
        firstStarted = true;
        changed.NotifyAll();
        while (!firstMayEnd) changed.Wait();
      }
      --running;
      ++finished;
      changed.NotifyAll();
    });
  };
  ASSERT_TRUE(executor->Execute(request(true)));
  ASSERT_TRUE(executor->Execute(request(false)));
  QN::Synchronized hold(lock);
  while (!firstStarted) changed.Wait();
  EXPECT_EQ(finished, 0);  // the second request waits behind the first
  firstMayEnd = true;
  changed.NotifyAll();
  while (finished < 2) changed.Wait();
  EXPECT_EQ(mostAtOnce, 1);
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::Core
