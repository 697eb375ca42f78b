/*
 * Checks that sorting log rows by a column is stable in both directions. The first test sorts four
 * rows against a hand-written order; the second compares 300 generated rows, column by column,
 * with what std::stable_sort gives. Both tell rows of equal value apart by their ids, which
 * copying a row list has to preserve.
 */
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Monitoring/EventLogUpdater.hpp"

namespace {

LogDataLine Row(const char* size) {
  LogDataLine row;
  row.SetSize(size);
  return row;
}

TEST(EventLogUpdaterTest, SortLinesOrdersBySizeEitherWayKeepingEqualRowsInOrder) {
  const EventLogUpdater::Rows rows{Row("300"), Row("100"), Row("200"), Row("100")};
  // The ids are read before sorting, while the two rows of size 100 are still known by position, 1
  // and 3. Descending order must also leave row 1 before row 3, so reversing an ascending result
  // would fail.
  const uint64_t firstHundred = rows[1].GetId();
  const uint64_t secondHundred = rows[3].GetId();
  struct Case {
    const char* name;
    bool ascending;
    std::vector<uint32_t> sizes;
  };
  for (const Case& c :
       {Case{"ascending", true, {100, 100, 200, 300}}, Case{"descending", false, {300, 200, 100, 100}}}) {
    SCOPED_TRACE(c.name);
    EventLogUpdater::Rows sorted = rows;
    EventLogUpdater::SortLines(sorted, LogDataLine::Size, c.ascending);
    std::vector<uint32_t> sizes;
    std::vector<uint64_t> hundreds;
    for (const LogDataLine& row : sorted) {
      sizes.push_back(row.GetSizeVal());
      if (row.GetSizeVal() == 100) hundreds.push_back(row.GetId());
    }
    EXPECT_EQ(sizes, c.sizes);
    EXPECT_EQ(hundreds, (std::vector<uint64_t>{firstHundred, secondHundred}));
  }
}

TEST(EventLogUpdaterTest, SortLinesKeepsTheOrderOfAStableSortByTheColumnsComparison) {
  // Action texts the locale orders unlike their code units, some equal but for case; repeated values
  // everywhere, so that the order among equal rows shows.
  const std::vector<const char*> actions = {"beta", "Alpha", "alpha", "Gamma", "Send", "Login", "\xC3\xA9t\xC3\xA9"};
  // The fixed seed gives the same rows on every run, so a failure can be repeated.
  std::mt19937 random(7);
  EventLogUpdater::Rows rows;
  // With 300 rows and only 20 possible times, at least one time is shared by 15 or more rows; the
  // other columns repeat even more.
  for (int i = 0; i < 300; ++i) {
    LogDataLine row;
    row.SetTime(QN::UniString(std::to_string(1000 + random() % 20)));
    row.SetUser(QN::UniString("user " + std::to_string(random() % 5)));
    row.SetOperation(actions[random() % actions.size()]);
    row.SetSize(QN::UniString(std::to_string(random() % 4)));
    row.SetProject(QN::UniString(random() % 2 == 0 ? "Tower" : "annex"));
    row.SetDuration(QN::UniString(std::to_string(random() % 3)));
    row.SetVersion(static_cast<int16_t>(13 + random() % 3));
    rows.Push(row);
  }
  // No row gets a comment, so sorting by Comment compares equal values throughout.
  for (LogDataLine::LogField field :
       {LogDataLine::Time, LogDataLine::User, LogDataLine::Duration, LogDataLine::Size, LogDataLine::Operation,
        LogDataLine::Project, LogDataLine::Comment, LogDataLine::Version}) {
    for (bool ascending : {true, false}) {
      SCOPED_TRACE(std::to_string(field) + (ascending ? " ascending" : " descending"));
      std::vector<LogDataLine> expected(rows.begin(), rows.end());
      std::stable_sort(expected.begin(), expected.end(), [&](const LogDataLine& a, const LogDataLine& b) {
        // Descending swaps the arguments instead of reversing the result: equal rows compare false
        // either way, so the stable sort keeps their order.
        return ascending ? LogDataLine::Compare(a, b, field) : LogDataLine::Compare(b, a, field);
      });
      EventLogUpdater::Rows sorted = rows;
      EventLogUpdater::SortLines(sorted, field, ascending);
      std::vector<uint64_t> expectedIds;
      for (const LogDataLine& row : expected) expectedIds.push_back(row.GetId());
      std::vector<uint64_t> ids;
      for (const LogDataLine& row : sorted) ids.push_back(row.GetId());
      EXPECT_EQ(ids, expectedIds);
    }
  }
}

}  // namespace
