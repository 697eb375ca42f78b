#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <OVCTest/LibraryResourcesTest.hpp>
#include <RodEruziri/NativeImage.hpp>
#include <RodEruziri/PanelPicture.hpp>

#include "ChartTestSupport.hpp"
#include "Monitoring/PieChart.hpp"

namespace {

using MonitoringTest::ChartHostDialog;
using RodEruziri::NativeImage;
using VX::Testing::DialogDriver;

const Chart::Color kRed{255, 0, 0};
const Chart::Color kGreen{0, 255, 0};
const Chart::Color kBlue{0, 0, 255};

// Inside the 75-pixel pie: left of the centre, below right and above right of it.
struct Spot {
  const char* name;
  int x;
  int y;
};
const Spot kLeft{"left", 15, 37};
const Spot kBelowRight{"below right", 55, 55};
const Spot kAboveRight{"above right", 55, 20};

using PieChartTest = OVCTest::LibraryResourcesTest;

// The picture of a 75 x 75 pie chart's first paint with these data.
NativeImage FirstPaint(const QN::Array<float>& values, const QN::Array<Chart::Color>& colors) {
  ChartHostDialog dialog(75, 75);
  PieChart pie(dialog, 1);
  pie.SetData(values, colors);
  return RodEruziri::RenderPanel(dialog);
}

Gfx::Color Opaque(const Chart::Color& color) { return Gfx::Color(color.r, color.g, color.b, 255); }

// Arcs turn clockwise on the screen for positive angles: from the top (3 pi / 2) the negative direction runs
// over the left. Blue, the last value, takes the left half, then green the quarter below right, red the rest.
TEST_F(PieChartTest, SlicesFollowOneAnotherFromTheTopTheLastValueFirst) {
  const NativeImage picture = FirstPaint({1, 1, 2}, {kRed, kGreen, kBlue});
  for (const auto& [spot, color] : {std::pair{kLeft, kBlue}, {kBelowRight, kGreen}, {kAboveRight, kRed}}) {
    SCOPED_TRACE(spot.name);
    EXPECT_EQ(picture.GetPixel(spot.x, spot.y), Opaque(color));
  }
}

struct NoSliceCase {
  const char* name;
  QN::Array<float> values;
};

// Fewer than two values draw only the background (and the first paint's circle); so do values whose total is
// 0 or not a finite number, which would give every slice a sweep that is not a number.
TEST_F(PieChartTest, ValuesWithoutAUsableTotalDrawNoSlice) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const NativeImage empty = FirstPaint({}, {});
  const std::vector<NoSliceCase> cases = {
      {"one value", {5}},
      {"all zero", {0, 0, 0}},
      {"a value not a number", {1, nan, 2}},
      {"an infinite value", {inf, 1}},
      {"values that cancel out", {1, -1}},
  };
  for (const NoSliceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const NativeImage picture = FirstPaint(c.values, {kRed, kGreen, kBlue});
    for (const Spot& spot : {kLeft, kBelowRight, kAboveRight}) {
      SCOPED_TRACE(spot.name);
      EXPECT_EQ(picture.GetPixel(spot.x, spot.y), empty.GetPixel(spot.x, spot.y));
    }
  }
}

// A zero value draws no slice and leaves the next one where it starts: red and blue halve the pie.
TEST_F(PieChartTest, AZeroValueDrawsNoSlice) {
  const NativeImage picture = FirstPaint({1, 0, 1}, {kRed, kGreen, kBlue});
  EXPECT_EQ(picture.GetPixel(kLeft.x, kLeft.y), Opaque(kBlue));
  EXPECT_EQ(picture.GetPixel(kBelowRight.x, kBelowRight.y), Opaque(kRed));
  EXPECT_EQ(picture.GetPixel(kAboveRight.x, kAboveRight.y), Opaque(kRed));
}

// New data are drawn at the panel's next idle pass, once however often they came.
TEST_F(PieChartTest, NewDataAreRedrawnAtTheNextIdlePass) {
  ChartHostDialog dialog(75, 75);
  PieChart pie(dialog, 1);
  dialog.EnableIdleEvent();
  dialog.RunOpen([&](DialogDriver& d) {
    const uint64_t redraws = pie.GetRedrawCount();
    pie.SetData({1, 2}, {kRed, kGreen});
    pie.SetData({2, 1}, {kRed, kGreen});
    EXPECT_EQ(pie.GetRedrawCount(), redraws);
    d.Idle();
    EXPECT_EQ(pie.GetRedrawCount(), redraws + 1);
    d.Idle();
    EXPECT_EQ(pie.GetRedrawCount(), redraws + 1);
  });
}

TEST_F(PieChartTest, TheToolTipIsAskedForAnewWhenTheMouseMoves) {
  ChartHostDialog dialog(75, 75);
  PieChart pie(dialog, 1);
  dialog.RunOpen([&](DialogDriver& d) {
    d.MouseAt(1, 10, 10);
    EXPECT_EQ(pie.GetToolTipUpdateCount(), 1u);
    d.MouseAt(1, 10, 10);
    EXPECT_EQ(pie.GetToolTipUpdateCount(), 1u);
    d.MouseAt(1, 11, 10);
    EXPECT_EQ(pie.GetToolTipUpdateCount(), 2u);
  });
}

}  // namespace
