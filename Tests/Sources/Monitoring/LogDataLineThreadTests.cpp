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

// The rows of a cache share their texts, and copies of them go to other threads (the updater's rows to the
// dialogs): copies made and dropped on many threads at once keep the texts whole until the last one goes.
TEST_F(LogDataLineThreadTest, CopiesOfRowsDroppedOnManyThreadsKeepTheirSharedTexts) {
  constexpr size_t kThreads = 8;
  std::vector<LogDataLine> rows(64);
  for (size_t i = 0; i < rows.size(); ++i) {
    rows[i].SetUser(i % 2 == 0 ? "Anna Berg" : "Ben Cole");
    rows[i].SetProjectId("P-TOWER");
  }
  // Every row holds the same two texts, as rows read one after another do.
  for (size_t i = 2; i < rows.size(); ++i) rows[i] = LogDataLine(rows[i % 2]);
  std::vector<std::thread> users;
  std::vector<size_t> wrong(kThreads, 0);
  for (size_t t = 0; t < kThreads; ++t) {
    users.emplace_back([&rows, &wrong, t] {
      for (int round = 0; round < 2000; ++round) {
        std::vector<LogDataLine> copies(rows.begin(), rows.end());
        for (size_t i = 0; i < copies.size(); ++i) {
          if (copies[i].GetUser() != QN::UniString(i % 2 == 0 ? "Anna Berg" : "Ben Cole")) ++wrong[t];
        }
      }
    });
  }
  for (std::thread& user : users) user.join();
  for (size_t t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0u) << "thread " << t;
  EXPECT_EQ(rows[63].GetUser(), QN::UniString("Ben Cole"));
  EXPECT_EQ(rows[62].GetProjectId(), QN::UniString("P-TOWER"));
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
