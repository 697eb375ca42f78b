#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <IO/FileSystem.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/Clock.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "ManagementWorldTest.hpp"
#include "Monitoring/BinCacheHandler.hpp"
#include "Monitoring/PerformanceData.hpp"
#include "UserInterface/ProjectSizeChartDialog.hpp"

namespace {

using SizeChart = Orvane::Server::ManagementTool::GUI::ProjectSizeChartDialog;
using VX::Testing::DialogDriver;

constexpr double kMegabyte = 1048576;

// The dialog with its chart in view.
class ChartInView : public SizeChart {
 public:
  ChartInView() : SizeChart("P-TOWER", "srv1", "anna", "pw", 5678, nullptr) {}
  using SizeChart::GetChart;
};

// The project "Tower" (P-TOWER) of "srv1", which the monitoring cache knows on model port 5678.
class ProjectSizeChartDialogTest : public OVCTest::ManagementWorldTest {
 protected:
  void SetUp() override {
    ManagementWorldTest::SetUp();
    IO::fileSystem.SetSpecialLocationRoot(IO::LocationFromPath(QN::UniString(temp_.Path().string())));
    PerformanceData data;
    PerformanceData::Projects projects;
    projects.Push(ProjectCache("Tower", "P-TOWER", 0, 14, 5678, 0));
    data.SetProjectCache(projects);
    OVC::BinCacheHandler("srv1").SetPerformanceData(data);
    start_ = TIGetTime() - 5000;
  }
  void TearDown() override {
    IO::fileSystem.SetSpecialLocationRoot(IO::Location());
    ManagementWorldTest::TearDown();
  }

  // A log whose row i is `start_ + i` seconds old with the project size `sizes[i]`.
  void OpenWorld(const std::vector<std::string>& sizes) {
    ServerSim::World::Builder builder;
    builder.Server("srv1", 5678)
        .Module(14, 5678)
        .User("anna", "pw")
        .Administrator()
        .Project("Tower")
        .ProjectId("P-TOWER");
    for (size_t i = 0; i < sizes.size(); ++i) {
      builder.EventLogRow(QN::UniString(std::to_string(start_ + int64_t(i)) + "#!anna#!Send#!1#!#!" + sizes[i]));
    }
    Open(builder.Build());
  }
  static std::vector<std::string> GrowingSizes(int count) {
    std::vector<std::string> sizes;
    for (int i = 0; i < count; ++i) sizes.push_back(std::to_string(int64_t((i + 1) * kMegabyte)));
    return sizes;
  }

  OVCTest::TempFolder temp_;
  int64_t start_ = 0;
};

TEST_F(ProjectSizeChartDialogTest, LongLogsAreSampledAndTheNewestRowEndsTheLine) {
  // Row i has i + 1 MB. The chart draws every point but the first and the last, which its texts and its
  // largest value show.
  struct Case {
    int rows;
    std::vector<float> drawn;
    int newest;
  };
  std::vector<float> everySecond;
  for (int row = 2; row <= 248; row += 2) everySecond.push_back(float(row + 1));
  std::vector<float> all;
  for (int row = 1; row <= 99; ++row) all.push_back(float(row + 1));
  const std::vector<Case> cases = {{250, everySecond, 249}, {100, all, 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    OpenWorld(GrowingSizes(c.rows));
    ChartInView dialog;
    std::vector<std::string> texts;
    VX::Testing::OnDialog(SizeChart::kDialogId, [&](DialogDriver& d) {
      d.Idle();
      texts = {d.Text(SizeChart::kOldestTimeText).ToUtf8(), d.Text(SizeChart::kNewestTimeText).ToUtf8()};
      d.Close();
    });
    dialog.Invoke();
    ASSERT_EQ(dialog.GetChart().GetLineCount(), 1U);
    const Chart::KeptLine line = dialog.GetChart().GetKeptLine(0);
    std::vector<float> drawn;
    for (const Chart::FloatPoint& point : line.drawn) drawn.push_back(point.y);
    EXPECT_EQ(drawn, c.drawn);
    EXPECT_EQ(line.largestInRange, float(c.newest + 1));
    EXPECT_EQ(texts, (std::vector<std::string>{TIGetTimeString(start_, 0, TITimeWithSeconds).ToUtf8(),
                                               TIGetTimeString(start_ + c.newest, 0, TITimeWithSeconds).ToUtf8()}));
  }
}

TEST_F(ProjectSizeChartDialogTest, SizesOfZeroOrNoNumberAddNoPoint) {
  OpenWorld({"1048576", "0", "nan", "2097152", "large", "3145728"});
  ChartInView dialog;
  VX::Testing::OnDialog(SizeChart::kDialogId, [&](DialogDriver& d) {
    d.Idle();
    d.Close();
  });
  dialog.Invoke();
  ASSERT_EQ(dialog.GetChart().GetLineCount(), 1U);
  const Chart::KeptLine line = dialog.GetChart().GetKeptLine(0);
  // The points are 1, 2 and 3 MB and the newest row's 3 MB again; the chart draws the inner two.
  ASSERT_EQ(line.drawn.GetSize(), 2U);
  EXPECT_EQ(line.drawn[0].y, 2.0F);
  EXPECT_EQ(line.drawn[0].x, float(start_ + 3 - TIGetTime()));
  EXPECT_EQ(line.drawn[1].y, 3.0F);
}

// The dialog closes by itself once the selection rested for a second, and not before: as the tick clock
// stands, across the wrap of the chart's 32-bit stamp (every 49.7 days of ticks), and long after a wrap.
TEST_F(ProjectSizeChartDialogTest, ADragClosesTheDialogOneSecondAfterItsLastMove) {
  constexpr int64_t kWrap = int64_t{1} << 32;
  struct Case {
    const char* name;
    std::optional<int64_t> fromWrap;  // the drag this many ticks from the next wrap; none: as the clock stands
  };
  const std::vector<Case> cases = {
      {"as the clock stands", std::nullopt},
      {"just before a wrap", -300},
      {"long after a wrap", kWrap / 2},
  };
  OpenWorld(GrowingSizes(10));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const int64_t rest : {900, 1100}) {
      SCOPED_TRACE(rest);
      if (c.fromWrap) {
        const auto now = static_cast<int64_t>(QN::clockManager.GetCurrentTicks());
        QN::TestClock::Advance((now / kWrap + 1) * kWrap + *c.fromWrap - now);
      }
      ChartInView dialog;
      VX::Testing::OnDialog(SizeChart::kDialogId, [&](DialogDriver& d) {
        d.Idle();
        d.ClickAt(SizeChart::kChartItem, 100, 20);
        d.MouseAt(SizeChart::kChartItem, 200, 20, /*leftButtonDown=*/true);
        d.Idle();
        QN::TestClock::Advance(rest);
        d.Idle();
        d.Close();
      });
      dialog.Invoke();
      if (rest < 1000) {
        EXPECT_EQ(dialog.GetResponse(), VX::kCancel) << "open until the test closed it";
        continue;
      }
      EXPECT_EQ(dialog.GetResponse(), VX::kAccept) << "closed by itself";
      int from = 0;
      int to = 0;
      dialog.GetSelectedRange(from, to);
      EXPECT_LT(from, to);
    }
  }
}

TEST_F(ProjectSizeChartDialogTest, WithoutASelectionTheRangeIsEmpty) {
  OpenWorld(GrowingSizes(10));
  ChartInView dialog;
  VX::Testing::OnDialog(SizeChart::kDialogId, [&](DialogDriver& d) {
    d.Idle();
    d.Close();
  });
  dialog.Invoke();
  int from = -1;
  int to = -1;
  dialog.GetSelectedRange(from, to);
  EXPECT_EQ(std::make_pair(from, to), std::make_pair(0, 0));
}

}  // namespace
