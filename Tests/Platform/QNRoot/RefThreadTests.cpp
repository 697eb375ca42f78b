/*
 * Copies and releases one counted object from eight threads at once, twenty rounds over, and
 * counts destructor runs to show one deletion per round.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <QN/Ref.hpp>

namespace QN {
namespace {

struct Tracked {
  explicit Tracked(std::atomic<int>* deaths) : deaths(deaths) {}
  ~Tracked() { deaths->fetch_add(1); }
  std::atomic<int>* deaths;
};

TEST(RefThreadTest, CountedPointerReleasedFromManyThreadsDeletesOnce) {
  std::atomic<int> deaths{0};
  for (int round = 0; round < 20; ++round) {
    CountedPtr<Tracked> shared(new Tracked(&deaths));
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
      threads.emplace_back([copy = shared]() mutable {
        for (int j = 0; j < 100; ++j) {
          CountedPtr<Tracked> again = copy;
        }
        copy.Clear();
      });
    }
    // Workers may still hold their copies here, so the last release can fall on this thread or on
    // a worker.
    shared.Clear();
    for (auto& t : threads) t.join();
  }
  EXPECT_EQ(deaths.load(), 20);
}

}  // namespace
}  // namespace QN
