/*
 * Has eight threads ask for the same lazily built singleton at once, then checks that its
 * constructor ran one time and that they were all given the same address.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include <QN/Singleton.hpp>
#include <QN/Thread.hpp>

#include "ThreadTestSupport.hpp"

namespace QN {
namespace {

std::atomic<int> constructions{0};

class Registry {
 public:
  int value = 42;

 private:
  // The constructor is private, so the policy needs friendship to build the instance.
  friend struct QN::LazyInstantiationPolicy;
  Registry() {
    ++constructions;
    Thread::Sleep(5, false);  // widens the window in which racing threads could build a second one
  }
};

TEST(SingletonThreadTest, CreationRacingFromEightThreadsBuildsOneInstance) {
  using TheRegistry = Singleton<Registry, LazyInstantiationPolicy, Synchronized>;
  std::atomic<bool> go{false};
  // Each thread writes only its own slot, so the vector needs no lock and is read after the joins.
  std::vector<Registry*> seen(8, nullptr);
  std::vector<std::unique_ptr<Thread>> threads;
  for (int t = 0; t < 8; ++t) {
    threads.push_back(std::make_unique<Thread>(RunnableTask::FromFunction([&, t] {
      while (!go) std::this_thread::yield();
      seen[t] = &TheRegistry::GetInstance();
    })));
    threads.back()->Start();
  }
  // The workers spin until this is set, so they reach GetInstance close together instead of in
  // start order.
  go = true;
  for (auto& thread : threads) thread->Join();
  EXPECT_EQ(constructions, 1);
  for (Registry* r : seen) EXPECT_EQ(r, seen[0]);
  EXPECT_EQ(TheRegistry::Instance().value, 42);
  EXPECT_TRUE(TheRegistry::Exists());
}

}  // namespace
}  // namespace QN
