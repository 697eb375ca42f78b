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

}  // namespace
