#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include <OVCTest/LibraryResourcesTest.hpp>
#include <QN/Clock.hpp>

#include "Monitoring/LogDataLine.hpp"

namespace {

using LogDataLineThreadTest = OVCTest::LibraryResourcesTest;

TEST_F(LogDataLineThreadTest, RowsMadeOnManyThreadsGetDistinctIds) {
  constexpr size_t kThreads = 8;
  constexpr size_t kRowsEach = 100000;
  std::vector<std::vector<uint64_t>> ids(kThreads);
  std::vector<std::thread> makers;
  for (size_t t = 0; t < kThreads; ++t) {
    makers.emplace_back([&ids, t] {
      ids[t].reserve(kRowsEach);
      for (size_t i = 0; i < kRowsEach; ++i) ids[t].push_back(LogDataLine().GetId());
    });
  }
  for (std::thread& maker : makers) maker.join();

  std::vector<uint64_t> all;
  for (const std::vector<uint64_t>& some : ids) all.insert(all.end(), some.begin(), some.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "an id was handed out twice";
  EXPECT_EQ(all.size(), kThreads * kRowsEach);
}

// An updater makes rows on its own thread while the user-interface thread works with resources: the derived
// texts come from the library's module without switching the process-wide active one.
TEST_F(LogDataLineThreadTest, RowsMadeOnAWorkerGetTheirTexts) {
  const int32_t twoDaysAgo = static_cast<int32_t>(TIGetTime()) - 2 * 86400 - 60;
  LogDataLine row;
  std::thread worker([&] {
    row.SetTime(QN::UniString::Printf("%d", twoDaysAgo));
    row.SetOperation("Logout");
  });
  worker.join();
  EXPECT_EQ(row.GetTimeInDays(), QN::UniString("2 days ago"));
  EXPECT_EQ(row.GetOperationText(), QN::UniString("Leave"));
}

}  // namespace
