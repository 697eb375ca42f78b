#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <OVCTest/LibraryResourcesTest.hpp>
#include <QN/Clock.hpp>
#include <RodEruziri/NativeContext.hpp>
#include <RodEruziri/NativeImage.hpp>

#include "ChartTestSupport.hpp"
#include "Monitoring/Chart.hpp"

namespace {

using MonitoringTest::ChartHostDialog;
using MonitoringTest::Differs;
using MonitoringTest::Points;
using RodEruziri::NativeImage;
using VX::Testing::DialogDriver;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The time text the tooltip shows for `t` seconds relative to the last added line, with its line feed.
std::string TimeLine(int64_t t) { return TIGetTimeString(TIGetTime() + t, 0, TITimeWithSeconds).ToUtf8() + "\n"; }

class ChartTest : public OVCTest::LibraryResourcesTest {
 protected:
  void SetUp() override {
    OVCTest::LibraryResourcesTest::SetUp();
    MonitoringTest::HoldTheClock();
  }
};

struct LineCase {
  const char* name;
  std::vector<Chart::FloatPoint> points;
  Chart::Range range;
  float given[4];     // x minimum, x maximum, y minimum, y maximum
  float expected[4];  // the same after widening
  std::vector<float> keptX;
  float largest;
};

TEST_F(ChartTest, AddDataLineWidensTheRangesKeepsThePointsInRangeAndFindsTheLargestValue) {
  const std::vector<LineCase> cases = {
      {"range 1 widens x over every point and y over the points in the x range",
       {{-10, 5}, {0, 7}, {10, 3}, {20, 9}},
       Chart::WidenBoth,
       {0, 0, 6, 6},
       {-10, 20, 3, 9},
       {0, 10},
       9},
      {"range 3 widens x only: a percentage on a fixed scale",
       {{-10, 150}, {0, 7}, {10, 3}, {20, 9}},
       Chart::WidenX,
       {0, 0, 0, 100},
       {-10, 20, 0, 100},
       {0, 10},
       150},
      {"range 4 widens y over the points in the given x range only",
       {{-10, 50}, {0, 7}, {5, -3}, {10, 4}, {20, 80}},
       Chart::WidenY,
       {0, 10, 0, 0},
       {0, 10, -3, 7},
       {0, 5, 10},
       7},
      {"range 2 keeps the ranges; the points where the line enters and leaves them are kept",
       {{-20, 1}, {-15, 2}, {-5, 3}, {5, 4}, {15, 5}, {25, 6}},
       Chart::KeepBoth,
       {0, 10, 0, 10},
       {0, 10, 0, 10},
       {-5, 5, 15},
       4},
      {"a range value without a meaning keeps the ranges",
       {{-20, 1}, {5, 4}, {25, 6}},
       static_cast<Chart::Range>(7),
       {0, 10, 0, 10},
       {0, 10, 0, 10},
       {5},
       4},
      {"values that are all negative give a largest value of 0",
       {{0, -5}, {1, -3}, {2, -4}},
       Chart::WidenBoth,
       {0, 0, 0, 0},
       {0, 2, -5, 0},
       {1},
       0},
      {"two points keep none for drawing", {{0, 1}, {10, 2}}, Chart::WidenBoth, {0, 0, 0, 0}, {0, 10, 0, 2}, {}, 2},
      {"values that are no number or infinite widen no range",
       {{-kInfinity, 1}, {-10, 5}, {0, -kInfinity}, {10, kNaN}, {20, 3}, {kInfinity, 9}},
       Chart::WidenBoth,
       {0, 0, 0, 0},
       {-10, 20, 0, 5},
       {-10, 0, 10, 20},
       5},
  };
  ChartHostDialog dialog(600, 200);
  Chart chart(dialog, 1);
  for (size_t i = 0; i < cases.size(); ++i) {
    const LineCase& c = cases[i];
    SCOPED_TRACE(c.name);
    QN::PagedArray<Chart::FloatPoint> points;
    for (const Chart::FloatPoint& p : c.points) points.Push(p);
    chart.AddDataLine("line", "unit", points, 255, 0, 0, c.range, c.given[0], c.given[1], c.given[2], c.given[3]);
    ASSERT_EQ(chart.GetLineCount(), i + 1);
    const Chart::KeptLine kept = chart.GetKeptLine(i);
    EXPECT_EQ(kept.xMinimum, c.expected[0]);
    EXPECT_EQ(kept.xMaximum, c.expected[1]);
    EXPECT_EQ(kept.yMinimum, c.expected[2]);
    EXPECT_EQ(kept.yMaximum, c.expected[3]);
    std::vector<float> keptX;
    for (const Chart::FloatPoint& p : kept.drawn) keptX.push_back(p.x);
    EXPECT_EQ(keptX, c.keptX);
    EXPECT_EQ(kept.largestInRange, c.largest);
  }
}

// A line of one point is not added, but the chart is still repainted at the next idle pass.
TEST_F(ChartTest, ALineOfOnePointIsNotAddedButTheChartIsRepainted) {
  ChartHostDialog dialog(200, 100);
  Chart chart(dialog, 1);
  dialog.EnableIdleEvent();
  dialog.RunOpen([&](DialogDriver& d) {
    chart.AddDataLine("one", "", Points({{0, 1}}), 255, 0, 0, Chart::WidenBoth, 0, 0, 0, 0);
    EXPECT_EQ(chart.GetLineCount(), 0u);
    EXPECT_EQ(chart.GetLayer().GetPixel(30, 30).GetAlpha(), 0);
    d.Idle();
    EXPECT_EQ(chart.GetLayer().GetPixel(30, 30).GetAlpha(), 255);
  });
}

// The background tile (DATA 1200) as the chart lays it out, without the grid: whole tiles at their natural
// width stretched to the height, the last one squeezed to end at the right edge.
NativeImage BackgroundOnly(int width, int height) {
  const NativeImage tile = NativeImage::FromResource(OVC::GetLibResModule(), 1200, RodEruziri::ImageFormat::PNG);
  NativeImage picture = NativeImage::Create(width, height);
  RodEruziri::NativeContext context(picture);
  RodEruziri::ImagePlacement placement;
  placement.scaleY = static_cast<float>(height) / static_cast<float>(tile.GetHeight());
  int x = 0;
  for (; x + tile.GetWidth() < width; x += tile.GetWidth()) {
    placement.x = static_cast<float>(x);
    context.DrawImage(tile, placement);
  }
  placement.x = static_cast<float>(x);
  placement.scaleX = static_cast<float>(width - x) / static_cast<float>(tile.GetWidth());
  context.DrawImage(tile, placement);
  return picture;
}

struct GridCase {
  int height;
  int step;
};

// The grid's cells are square: a height of 100 gives 7 rows of 14 pixels, one of 60 gives 4 rows of 15. A line
// at x covers the pixel columns x - 1 and x by half each.
TEST_F(ChartTest, TheGridStepFollowsTheHeight) {
  for (const GridCase& c : {GridCase{100, 14}, GridCase{60, 15}}) {
    SCOPED_TRACE("height " + std::to_string(c.height));
    ChartHostDialog dialog(180, c.height);
    Chart chart(dialog, 1);
    chart.RepaintChart();
    const NativeImage& layer = chart.GetLayer();
    const NativeImage background = BackgroundOnly(180, c.height);
    const int row = c.step / 2 + c.step;  // inside the second row of cells
    const int column = c.step / 2;        // inside the first column of cells
    for (int x = c.step; x < 180; x += c.step) {
      SCOPED_TRACE("x " + std::to_string(x));
      EXPECT_TRUE(Differs(layer, background, x, row));
      EXPECT_FALSE(Differs(layer, background, x + c.step / 2, row));
    }
    for (int y = c.step; y < c.height; y += c.step) {
      SCOPED_TRACE("y " + std::to_string(y));
      EXPECT_TRUE(Differs(layer, background, column, y));
      if (y + c.step / 2 < c.height) {
        EXPECT_FALSE(Differs(layer, background, column, y + c.step / 2));
      }
    }
  }
}

// A height too small for a cell of one pixel gets no grid (rather than drawing lines 0 pixels apart forever).
TEST_F(ChartTest, AChartTooLowForTheGridDrawsNone) {
  ChartHostDialog dialog(50, 3);
  Chart chart(dialog, 1);
  chart.RepaintChart();
  EXPECT_FALSE(Differs(chart.GetLayer(), BackgroundOnly(50, 3), 20, 1));
}

// 600 x 200 pixels for x from 0 to 600 and y from 0 to 100: px = x, py = 201 - 1.9 y. The point at 700 only
// serves as a neighbour and the one at -100 too. The step line goes up at x = 0 to the value 100 (py 11),
// holds it to x = 200, goes down there to the value 50 (py 106) and holds that to the right edge.
TEST_F(ChartTest, AStepLineHoldsEachValueUpToItsPointAndTheLastOneToTheRightEdge) {
  ChartHostDialog dialog(600, 200);
  Chart chart(dialog, 1);
  chart.RepaintChart();
  const NativeImage before = chart.GetLayer();
  chart.AddDataLine("line", "", Points({{-100, 50}, {0, 50}, {200, 100}, {400, 50}, {600, 50}, {700, 50}}), 255, 0, 0,
                    Chart::KeepBoth, 0, 600, 0, 100);
  chart.RepaintChart();
  const NativeImage& after = chart.GetLayer();
  struct Probe {
    int x;
    int y;
    bool onLine;
  };
  const std::vector<Probe> probes = {
      {100, 10, true},   {100, 11, true},  {0, 60, true},     {199, 60, true},  {200, 60, true},
      {300, 105, true},  {300, 106, true}, {590, 106, true},  {100, 50, false}, {300, 11, false},
      {100, 106, false}, {400, 60, false}, {300, 150, false}, {50, 190, false},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
    EXPECT_EQ(Differs(before, after, p.x, p.y), p.onLine);
    if (p.onLine) {
      EXPECT_GT(after.GetPixel(p.x, p.y).GetRed(), after.GetPixel(p.x, p.y).GetGreen());
    }
  }
}

// Values that are not numbers are not drawn and stop nothing else: a first point that cannot be drawn starts
// the line at the bottom-left corner, a last one runs on to no edge, and the next line is drawn in full.
TEST_F(ChartTest, ValuesThatAreNotNumbersLeaveTheOtherLinesDrawn) {
  ChartHostDialog dialog(600, 200);
  Chart chart(dialog, 1);
  chart.RepaintChart();
  const NativeImage before = chart.GetLayer();
  chart.AddDataLine("broken", "", Points({{-1, 0}, {kNaN, kNaN}, {100, kNaN}, {300, 30}, {kInfinity, 20}, {700, 0}}), 0,
                    0, 255, Chart::KeepBoth, 0, 600, 0, 100);
  chart.AddDataLine("line", "", Points({{-100, 50}, {0, 50}, {600, 50}, {700, 50}}), 255, 0, 0, Chart::KeepBoth, 0, 600,
                    0, 100);
  chart.RepaintChart();
  const NativeImage& after = chart.GetLayer();
  EXPECT_TRUE(Differs(before, after, 0, 190));
  EXPECT_GT(after.GetPixel(0, 190).GetBlue(), after.GetPixel(0, 190).GetRed());
  EXPECT_TRUE(Differs(before, after, 500, 106));
  EXPECT_GT(after.GetPixel(500, 106).GetRed(), after.GetPixel(500, 106).GetBlue());
  EXPECT_TRUE(Differs(before, after, 200, 144)) << "30 holds up to x = 300";
  EXPECT_FALSE(Differs(before, after, 450, 144));
  EXPECT_FALSE(Differs(before, after, 450, 163));
}

// A value that cannot be drawn breaks the step line up to its point: nothing joins the values on either side,
// the next value holds from there, and the rest of the line is drawn on the scale of its numbers. 600 x 200
// pixels for x from 0 to 600 and y from 0 to 100: px = x, py = 201 - 1.9 y. The value 100 (py 11) holds to
// x = 200, the gap runs to x = 300, and the value 20 (py 163) holds from there to the right edge.
TEST_F(ChartTest, AValueThatCannotBeDrawnBreaksTheLine) {
  struct Case {
    const char* name;
    float gap;
    Chart::Range range;  // widening y over the line's numbers, the infinite value aside, gives 0 to 100 too
  };
  const std::vector<Case> cases = {
      {"no number", kNaN, Chart::KeepBoth},
      {"infinite", kInfinity, Chart::WidenY},
      {"minus infinite", -kInfinity, Chart::WidenY},
  };
  struct Probe {
    int x;
    int y;
    bool onLine;
  };
  const std::vector<Probe> probes = {
      {0, 60, true},    {100, 11, true},   {350, 163, true},  {590, 163, true},  {250, 11, false},
      {250, 87, false}, {250, 163, false}, {300, 100, false}, {200, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChartHostDialog dialog(600, 200);
    Chart chart(dialog, 1);
    chart.RepaintChart();
    const NativeImage before = chart.GetLayer();
    chart.AddDataLine("line", "",
                      Points({{-100, 50}, {0, 50}, {200, 100}, {300, c.gap}, {400, 20}, {600, 20}, {700, 20}}), 255, 0,
                      0, c.range, 0, 600, 0, c.range == Chart::KeepBoth ? 100 : 0);
    chart.RepaintChart();
    const NativeImage& after = chart.GetLayer();
    for (const Probe& p : probes) {
      SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
      EXPECT_EQ(Differs(before, after, p.x, p.y), p.onLine);
    }
  }
}

// Of points closer than one pixel to the last one drawn none is drawn: values at every 0.6 pixels that go
// from 100 to 0 and back draw only those at 1.2 pixels from each other, all 100 (py 11), and no step down.
TEST_F(ChartTest, PointsCloserThanOnePixelToTheLastDrawnAreLeftOut) {
  ChartHostDialog dialog(600, 200);
  Chart chart(dialog, 1);
  chart.RepaintChart();
  const NativeImage before = chart.GetLayer();
  QN::PagedArray<Chart::FloatPoint> points = Points({{-100, 100}, {0, 100}});
  for (int k = 0; k <= 100; ++k) points.Push({100 + 0.6F * static_cast<float>(k), k % 2 == 0 ? 100.0F : 0.0F});
  points.Push({700, 100});
  chart.AddDataLine("line", "", points, 255, 0, 0, Chart::KeepBoth, 0, 600, 0, 100);
  chart.RepaintChart();
  const NativeImage& after = chart.GetLayer();
  EXPECT_TRUE(Differs(before, after, 130, 11));
  for (int x : {110, 130, 150}) EXPECT_FALSE(Differs(before, after, x, 100)) << x;
}

// Without the library's pictures (its resources not registered) there is nothing to tile: the lines and the
// grid are drawn on a transparent layer.
TEST_F(ChartTest, WithoutItsPicturesTheChartDrawsItsLinesOnATransparentLayer) {
  OVC::Inner::DetachLibrary();
  ChartHostDialog dialog(600, 200);
  Chart chart(dialog, 1);
  chart.AddDataLine("line", "", Points({{-100, 50}, {0, 50}, {600, 50}, {700, 50}}), 255, 0, 0, Chart::KeepBoth, 0, 600,
                    0, 100);
  chart.RepaintChart();
  const Gfx::Color line = chart.GetLayer().GetPixel(307, 106);
  EXPECT_GT(line.GetAlpha(), 0);
  EXPECT_GT(line.GetRed(), line.GetBlue());
  EXPECT_EQ(chart.GetLayer().GetPixel(307, 67).GetAlpha(), 0);
}

struct ToolTipCase {
  int mouseX;
  const char* values;
};

// Moves the mouse over item 1 to each case's x and compares the tooltip; a chart `width` pixels wide for x from
// -width to 0 puts the time at mouse x - width.
void ExpectToolTips(DialogDriver& d, int width, const std::vector<ToolTipCase>& cases) {
  for (const ToolTipCase& c : cases) {
    SCOPED_TRACE(c.mouseX);
    d.MouseAt(1, c.mouseX, 50);
    EXPECT_EQ(d.ToolTip(1).ToUtf8(), TimeLine(c.mouseX - width) + c.values + "Select range to see related actions");
  }
}

// 600 pixels for x from -600 to 0 put t = mouse x - 600. The value at t is that of the first point after point 0
// whose x is greater than t; at a t equal to a point's x, that of the next point; beyond the last, the last.
TEST_F(ChartTest, TheToolTipShowsTheTimeAndEachLinesValueUnderTheMouse) {
  ChartHostDialog dialog(600, 200);
  Chart chart(dialog, 1);
  dialog.RunOpen([&](DialogDriver& d) {
    chart.AddDataLine("CPU", "%", Points({{-700, 1}, {-600, 10}, {-300, 20}, {-100, 30}, {0, 40}}), 255, 0, 0,
                      Chart::KeepBoth, -600, 0, 0, 100);
    chart.AddIntDataLine("Users", "", Points({{-600, 3}, {-450, 5}, {-50, 4}}), 0, 0, 255, Chart::KeepBoth, -600, 0, 0,
                         10);
    const std::vector<ToolTipCase> cases = {
        {0, "CPU: 20.00 % [Max: 40.00 %]\r\nUsers: 5  [Max: 5 ]\r\n"},
        {150, "CPU: 20.00 % [Max: 40.00 %]\r\nUsers: 4  [Max: 5 ]\r\n"},
        {300, "CPU: 30.00 % [Max: 40.00 %]\r\nUsers: 4  [Max: 5 ]\r\n"},
        {599, "CPU: 40.00 % [Max: 40.00 %]\r\nUsers: 4  [Max: 5 ]\r\n"},
        {600, "CPU: 40.00 % [Max: 40.00 %]\r\nUsers: 4  [Max: 5 ]\r\n"},
    };
    ExpectToolTips(d, 600, cases);
  });
}

TEST_F(ChartTest, WithoutLinesTheToolTipIsTheItemsOwn) {
  ChartHostDialog dialog(600, 200);
  Chart chart(dialog, 1);
  chart.SetToolTipText("own");
  dialog.RunOpen([&](DialogDriver& d) {
    d.MouseAt(1, 10, 10);
    EXPECT_EQ(d.ToolTip(1), QN::UniString("own"));
  });
}

// Points whose x decreases somewhere are walked in order: the value is that of the first point after point 0
// that lies after t, wherever later points lie.
TEST_F(ChartTest, PointsOutOfOrderAreWalkedInOrder) {
  ChartHostDialog dialog(100, 100);
  Chart chart(dialog, 1);
  dialog.RunOpen([&](DialogDriver& d) {
    chart.AddDataLine("v", "", Points({{-100, 1}, {-50, 2}, {-80, 3}, {-10, 4}, {-90, 5}}), 255, 0, 0, Chart::KeepBoth,
                      -100, 0, 0, 10);
    const std::vector<ToolTipCase> cases = {
        {40, "v: 2.00  [Max: 5.00 ]\r\n"}, {50, "v: 4.00  [Max: 5.00 ]\r\n"}, {95, "v: 5.00  [Max: 5.00 ]\r\n"}};
    ExpectToolTips(d, 100, cases);
  });
}

// The same points searched by halves (ascending x) and walked (one more point at the end, out of order, with
// the last value and outside the x range) give the same texts at every pixel.
TEST_F(ChartTest, SearchingByHalvesAndWalkingGiveTheSameToolTips) {
  ChartHostDialog dialog(600, 100);
  Chart ascending(dialog, 1);
  Chart walked(dialog, 2);
  QN::PagedArray<Chart::FloatPoint> points;
  for (int x = -620; x <= 0; x += 7) points.Push({static_cast<float>(x), static_cast<float>((x * 37) % 101)});
  points.Push({0, 55});
  QN::PagedArray<Chart::FloatPoint> outOfOrder = points;
  outOfOrder.Push({-650, 55});
  dialog.RunOpen([&](DialogDriver& d) {
    ascending.AddDataLine("v", "", points, 255, 0, 0, Chart::KeepBoth, -600, 0, -100, 100);
    walked.AddDataLine("v", "", outOfOrder, 255, 0, 0, Chart::KeepBoth, -600, 0, -100, 100);
    for (int x = 0; x <= 600; ++x) {
      d.MouseAt(1, x, 10);
      d.MouseAt(2, x, 10);
      ASSERT_EQ(d.ToolTip(1), d.ToolTip(2)) << x;
    }
  });
}

// Line 0 spans 3600 s over 600 pixels: t = 6 x - 3600 s.
class ChartSelectionTest : public ChartTest {
 protected:
  void AddHourLine(Chart& chart) {
    chart.AddDataLine("hour", "", Points({{-3600, 1}, {-1800, 2}, {0, 3}}), 255, 0, 0, Chart::KeepBoth, -3600, 0, 0,
                      10);
  }
  static void Drag(DialogDriver& d, int from, int to) {
    d.ClickAt(1, from, 50);
    d.MouseAt(1, to, 50, /*leftButtonDown=*/true);
  }
  // A drag and the button let go: the range is there at once, as absolute times.
  static std::pair<int, int> Select(Chart& chart, DialogDriver& d, int from, int to) {
    Drag(d, from, to);
    d.MouseAt(1, to, 50);
    std::pair<int, int> range;
    EXPECT_TRUE(chart.GetSelectedRange(range.first, range.second));
    return range;
  }
};

TEST_F(ChartSelectionTest, ADraggedRangeIsGivenInAbsoluteTimesOnceReleased) {
  ChartHostDialog dialog(600, 200);
  Chart chart(dialog, 1);
  dialog.RunOpen([&](DialogDriver& d) {
    AddHourLine(chart);
    const int64_t now = TIGetTime();
    Drag(d, 300, 100);
    d.MouseAt(1, 100, 50);
    int from = 0;
    int to = 0;
    EXPECT_TRUE(chart.GetSelectedRange(from, to));
    EXPECT_EQ(from, now - 3000);
    EXPECT_EQ(to, now - 1800);
    EXPECT_TRUE(chart.HasSelection());
  });
}

// Within a second of the last drag movement, with the button still down, the range computed last holds; a
// second later the drag counts as done.
TEST_F(ChartSelectionTest, WhileDraggingThePreviousRangeHoldsForASecond) {
  ChartHostDialog dialog(600, 200);
  Chart chart(dialog, 1);
  dialog.RunOpen([&](DialogDriver& d) {
    AddHourLine(chart);
    const int64_t now = TIGetTime();
    Drag(d, 100, 200);
    d.MouseAt(1, 200, 50);
    int from = 0;
    int to = 0;
    ASSERT_TRUE(chart.GetSelectedRange(from, to));
    Drag(d, 400, 500);
    QN::TestClock::Advance(900);
    EXPECT_TRUE(chart.GetSelectedRange(from, to));
    EXPECT_EQ(from, now - 3000);
    EXPECT_EQ(to, now - 2400);
    QN::TestClock::Advance(200);
    EXPECT_TRUE(chart.GetSelectedRange(from, to));
    EXPECT_EQ(from, now - 1200);
    EXPECT_EQ(to, now - 600);
  });
}

// A drag that leaves the chart counts as done at once, found at the next idle pass with work or by
// UpdateChartUI: the range is given without waiting a second, and the cursor has gone (the tooltip's time is
// that of a pixel left of the chart).
TEST_F(ChartSelectionTest, ADragThatLeavesTheChartIsDoneAtOnce) {
  struct Case {
    const char* name;
    std::function<void(Chart&, DialogDriver&)> notice;
  };
  const std::vector<Case> cases = {
      {"at an idle pass", [](Chart&, DialogDriver& d) { d.Idle(); }},
      {"by UpdateChartUI", [](Chart& chart, DialogDriver&) { chart.UpdateChartUI(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChartHostDialog dialog(600, 200);
    Chart chart(dialog, 1);
    dialog.EnableIdleEvent();
    dialog.RunOpen([&](DialogDriver& d) {
      AddHourLine(chart);
      const int64_t now = TIGetTime();
      QN::TestClock::Advance(200);
      Drag(d, 300, 100);
      d.MouseAway();
      QN::TestClock::Advance(200);
      c.notice(chart, d);
      int from = 0;
      int to = 0;
      EXPECT_TRUE(chart.GetSelectedRange(from, to));
      EXPECT_EQ(from, now - 3000);
      EXPECT_EQ(to, now - 1800);
      const std::string cursorTime = TIGetTimeString(now - 3606, 0, TITimeWithSeconds).ToUtf8() + "\n";
      EXPECT_EQ(d.ToolTip(1).ToUtf8().substr(0, cursorTime.size()), cursorTime);
    });
  }
}

// A second after a click, UpdateChartUI takes the click's empty range for the selection: there is none, and
// GetSelectionEndTime says so (the size chart dialog would otherwise close on the click).
TEST_F(ChartSelectionTest, UpdateChartUIFinishesASelectionASecondAfterItsLastChange) {
  ChartHostDialog dialog(600, 200);
  Chart chart(dialog, 1);
  dialog.RunOpen([&](DialogDriver& d) {
    AddHourLine(chart);
    Select(chart, d, 100, 300);
    d.ClickAt(1, 200, 50);
    QN::TestClock::Advance(900);
    chart.UpdateChartUI();
    EXPECT_TRUE(chart.HasSelection());
    QN::TestClock::Advance(200);
    chart.UpdateChartUI();
    EXPECT_FALSE(chart.HasSelection());
    EXPECT_EQ(chart.GetSelectionEndTime(), 0U);
  });
}

TEST_F(ChartSelectionTest, WithSelectionDisabledADragLeavesTheRangeEmptyAtTheClick) {
  ChartHostDialog dialog(600, 200);
  Chart chart(dialog, 1);
  dialog.RunOpen([&](DialogDriver& d) {
    AddHourLine(chart);
    const int64_t now = TIGetTime();
    chart.DisableSelection();
    Drag(d, 100, 300);
    int from = 0;
    int to = 0;
    EXPECT_FALSE(chart.GetSelectedRange(from, to));
    EXPECT_EQ(from, now - 3000);
    EXPECT_EQ(to, now - 3000);
    EXPECT_FALSE(chart.HasSelection());
    EXPECT_EQ(chart.GetSelectionEndTime(), 0u);
  });
}

// Data added 60 s later move the time axis by 60 s = 10 pixels; the selection moves with it and so stays on the
// same moments.
TEST_F(ChartSelectionTest, TheSelectionStaysOnItsMomentsWhenDataComeLater) {
  ChartHostDialog dialog(600, 200);
  Chart chart(dialog, 1);
  dialog.RunOpen([&](DialogDriver& d) {
    AddHourLine(chart);
    const auto [from, to] = Select(chart, d, 100, 300);
    QN::TestClock::Advance(60'000);
    AddHourLine(chart);
    int laterFrom = 0;
    int laterTo = 0;
    EXPECT_TRUE(chart.GetSelectedRange(laterFrom, laterTo));
    EXPECT_EQ(laterFrom, from);
    EXPECT_EQ(laterTo, to);
  });
}

// Line 0's x bounds are equal: the time axis has no scale, so later data leave the selection where it is.
TEST_F(ChartSelectionTest, EqualXBoundsLeaveTheSelectionInPlace) {
  ChartHostDialog dialog(600, 200);
  Chart chart(dialog, 1);
  dialog.EnableIdleEvent();
  dialog.RunOpen([&](DialogDriver& d) {
    chart.AddDataLine("flat", "", Points({{5, 1}, {5, 2}, {5, 3}}), 255, 0, 0, Chart::KeepBoth, 5, 5, 0, 10);
    Drag(d, 100, 300);
    d.Idle();
    const NativeImage before = chart.Compose();
    QN::TestClock::Advance(60'000);
    chart.AddDataLine("flat", "", Points({{5, 1}, {5, 2}, {5, 3}}), 255, 0, 0, Chart::KeepBoth, 5, 5, 0, 10);
    ASSERT_TRUE(chart.HasSelection());
    chart.Redraw();
    d.Pump();
    const NativeImage after = chart.Compose();
    for (int x : {50, 150, 250, 350}) {
      SCOPED_TRACE(x);
      EXPECT_FALSE(Differs(before, after, x, 150));
    }
  });
}

// On an item of width 0 every pixel is the start of line 0's x range.
TEST_F(ChartTest, AChartOfWidthZeroPutsTheMouseAtTheStartOfTheRange) {
  ChartHostDialog dialog(0, 100);
  Chart chart(dialog, 1);
  dialog.RunOpen([&](DialogDriver& d) {
    chart.AddDataLine("v", "", Points({{-3600, 1}, {-1800, 2}, {0, 3}}), 255, 0, 0, Chart::KeepBoth, -3600, 0, 0, 10);
    d.MouseAt(1, 0, 50);
    EXPECT_EQ(d.ToolTip(1).ToUtf8(), TimeLine(-3600) + "v: 2.00  [Max: 3.00 ]\r\nSelect range to see related actions");
  });
}

// The cursor overlay follows the mouse at the idle passes, at most ten times a second for all charts together;
// the tooltip is asked for anew once the mouse rested for half a second.
TEST_F(ChartTest, IdlePassesRepaintTheCursorAtMostTenTimesASecondAndTheToolTipAfterHalfASecondsRest) {
  ChartHostDialog dialog(600, 200);
  Chart chart(dialog, 1);
  dialog.EnableIdleEvent();
  dialog.RunOpen([&](DialogDriver& d) {
    chart.AddDataLine("v", "", Points({{-600, 1}, {-300, 2}, {0, 3}}), 255, 0, 0, Chart::KeepBoth, -600, 0, 0, 10);
    d.MouseAt(1, 100, 150);
    d.Idle();
    EXPECT_TRUE(Differs(chart.Compose(), chart.GetLayer(), 100, 150));
    EXPECT_EQ(chart.GetToolTipUpdateCount(), 0u);

    d.MouseAt(1, 300, 150);
    QN::TestClock::Advance(50);
    d.Idle();
    EXPECT_TRUE(Differs(chart.Compose(), chart.GetLayer(), 100, 150));
    EXPECT_FALSE(Differs(chart.Compose(), chart.GetLayer(), 300, 150));

    QN::TestClock::Advance(60);
    d.Idle();
    EXPECT_FALSE(Differs(chart.Compose(), chart.GetLayer(), 100, 150));
    EXPECT_TRUE(Differs(chart.Compose(), chart.GetLayer(), 300, 150));
    EXPECT_EQ(chart.GetToolTipUpdateCount(), 0u);

    QN::TestClock::Advance(400);
    d.Idle();
    EXPECT_EQ(chart.GetToolTipUpdateCount(), 1u);
    d.Idle();
    EXPECT_EQ(chart.GetToolTipUpdateCount(), 1u);
  });
}

// The selection overlay shows the selection tile (DATA 1201) between the click and the drag's end.
TEST_F(ChartSelectionTest, TheSelectionIsTiledBetweenTheClickAndTheDragsEnd) {
  ChartHostDialog dialog(600, 200);
  Chart chart(dialog, 1);
  dialog.EnableIdleEvent();
  dialog.RunOpen([&](DialogDriver& d) {
    AddHourLine(chart);
    Drag(d, 100, 300);
    d.Idle();
    const NativeImage picture = chart.Compose();
    const NativeImage& layer = chart.GetLayer();
    for (int x : {120, 200, 280}) EXPECT_TRUE(Differs(picture, layer, x, 150)) << x;
    for (int x : {80, 320, 500}) EXPECT_FALSE(Differs(picture, layer, x, 150)) << x;
    chart.HideSelection();
    EXPECT_FALSE(Differs(chart.Compose(), layer, 200, 150));
  });
}

struct ResizeCase {
  const char* name;
  int widthAtClick;
  std::vector<int> selected;    // columns in the selection after the item grew to 600
  std::vector<int> unselected;  // columns outside it
};

// A selection made on a narrower item keeps its share of the width when the item grows; one made while the
// item had no width cannot be scaled and stays where it was.
TEST_F(ChartSelectionTest, TheSelectionFollowsTheItemsWidth) {
  const std::vector<ResizeCase> cases = {
      {"from 300 to 600", 300, {220, 300, 380}, {150, 450}},
      {"from 0 to 600", 0, {120, 180}, {80, 250, 450}},
  };
  for (const ResizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChartHostDialog dialog(c.widthAtClick, 200);
    Chart chart(dialog, 1);
    dialog.EnableIdleEvent();
    dialog.RunOpen([&](DialogDriver& d) {
      AddHourLine(chart);
      Drag(d, 100, 200);
      QN::TestClock::Advance(200);
      d.Idle();
      chart.SetSize(600, 200);
      chart.Redraw();
      d.Pump();
      const NativeImage picture = chart.Compose();
      const NativeImage& layer = chart.GetLayer();
      for (int x : c.selected) EXPECT_TRUE(Differs(picture, layer, x, 150)) << x;
      for (int x : c.unselected) EXPECT_FALSE(Differs(picture, layer, x, 150)) << x;
    });
  }
}

}  // namespace
