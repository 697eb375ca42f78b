#include <limits>

#include <gtest/gtest.h>

#include <RodEruziri/NativeContext.hpp>
#include <VX/Utils.hpp>

namespace {

using RodEruziri::ArcBox;
using RodEruziri::NativeContext;
using RodEruziri::NativeImage;
using RodEruziri::PolygonStyle;

const Gfx::Color kRed(255, 0, 0);
const Gfx::Color kBlue(0, 0, 255);

bool IsBlank(const NativeImage& image, int x, int y) { return image.GetPixel(x, y).GetAlpha() == 0; }

TEST(NativeContextTest, LinesGoFromTheCurrentPointInTheForeColour) {
  NativeImage canvas = NativeImage::Create(20, 20);
  {
    NativeContext context(canvas);
    context.SetAntialiasing(false);
    context.SetForeColor(kRed);
    context.MoveTo(0, 5.5f);
    context.LineTo(10.5f, 5.5f);  // a step line: across, then down
    context.LineTo(10.5f, 15.5f);
  }
  EXPECT_EQ(canvas.GetPixel(3, 5), kRed);
  EXPECT_EQ(canvas.GetPixel(10, 12), kRed);
  EXPECT_TRUE(IsBlank(canvas, 3, 6));
  EXPECT_TRUE(IsBlank(canvas, 15, 5));
  EXPECT_TRUE(IsBlank(canvas, 3, 12));  // the path is not closed or filled
}

// The pie chart's slice: from the centre, along the arc, closed and filled in the back colour.
TEST(NativeContextTest, APolygonWithAnArcIsFilledInTheBackColour) {
  NativeImage canvas = NativeImage::Create(76, 76);
  {
    NativeContext context(canvas);
    context.SetForeColor(kBlue);
    context.SetBackColor(kBlue);
    context.BeginPolygon();
    context.MoveTo(37, 37);
    // A quarter from the top (3 pi / 2) counter-clockwise to the left (pi).
    context.ArcTo(ArcBox{0, 0, 75, 75}, 4.712389f, -1.5707964f);
    context.EndPolygon(PolygonStyle::Filled);
  }
  EXPECT_EQ(canvas.GetPixel(20, 20), kBlue);  // upper left quarter
  EXPECT_TRUE(IsBlank(canvas, 55, 20));       // upper right
  EXPECT_TRUE(IsBlank(canvas, 20, 55));       // lower left
  EXPECT_TRUE(IsBlank(canvas, 3, 3));         // the corner outside the circle
}

TEST(NativeContextTest, RectanglesAreFramedInsideOrFilledAndClearEmptiesAll) {
  NativeImage canvas = NativeImage::Create(20, 20);
  NativeContext context(canvas);
  context.SetForeColor(kRed);
  context.FrameRect(VX::Rect(2, 2, 12, 8));
  context.SetBackColor(kBlue);
  context.FillRect(VX::Rect(14, 14, 18, 18));
  EXPECT_EQ(canvas.GetPixel(2, 5), kRed);
  EXPECT_EQ(canvas.GetPixel(11, 5), kRed);
  EXPECT_EQ(canvas.GetPixel(6, 7), kRed);
  EXPECT_TRUE(IsBlank(canvas, 6, 5));
  EXPECT_TRUE(IsBlank(canvas, 12, 5));
  EXPECT_EQ(canvas.GetPixel(14, 14), kBlue);
  EXPECT_TRUE(IsBlank(canvas, 18, 18));
  context.Clear();
  EXPECT_TRUE(IsBlank(canvas, 2, 5));
  EXPECT_TRUE(IsBlank(canvas, 14, 14));
}

// Texts keep to the dialog library's fixed metrics: each character in its own cell.
TEST(NativeContextTest, TextIsDrawnInFixedCellsOfItsFontSize) {
  const int cell = VX::Utils::GetCharacterWidth(0);
  const int line = VX::Utils::GetLineHeight(0);
  NativeImage canvas = NativeImage::Create(cell * 6, line * 2);
  {
    NativeContext context(canvas);
    context.DrawText(QN::UniString("W W\nW"), 0, 0, 0);
  }
  auto inked = [&canvas, line](int left, int right, int top) {
    for (int y = top; y < top + line; ++y) {
      for (int x = left; x < right; ++x) {
        if (!IsBlank(canvas, x, y)) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(inked(0, cell, 0));
  EXPECT_FALSE(inked(cell + 1, 2 * cell - 1, 0));  // the blank
  EXPECT_TRUE(inked(2 * cell, 3 * cell, 0));
  EXPECT_FALSE(inked(3 * cell + 1, 6 * cell, 0));
  EXPECT_TRUE(inked(0, cell, line));  // after the line feed
  EXPECT_FALSE(inked(cell + 1, 6 * cell, line));
}

TEST(NativeContextTest, DrawingOnAnEmptyPictureGoesNowhere) {
  NativeImage empty;
  NativeContext context(empty);
  context.SetBackColor(kRed);
  context.FillRect(VX::Rect(0, 0, 5, 5));
  context.DrawText(QN::UniString("text"), 0, 0, 0);
  EXPECT_TRUE(empty.IsEmpty());
}

// A chart's value that is not a number, or infinite, is left out: the line goes on from the last point that
// was drawn to the next one.
TEST(NativeContextTest, PointsThatAreNotFiniteAreLeftOut) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  NativeImage canvas = NativeImage::Create(40, 20);
  {
    NativeContext context(canvas);
    context.SetAntialiasing(false);
    context.SetForeColor(kRed);
    context.MoveTo(nan, 2.5f);
    context.MoveTo(0, 5.5f);
    context.LineTo(nan, 5.5f);
    context.LineTo(20.5f, inf);
    context.LineTo(30.5f, 5.5f);
    context.LineTo(30.5f, 15.5f);
  }
  EXPECT_EQ(canvas.GetPixel(15, 5), kRed);
  EXPECT_EQ(canvas.GetPixel(30, 12), kRed);
  EXPECT_TRUE(IsBlank(canvas, 35, 5));
  EXPECT_TRUE(IsBlank(canvas, 15, 12));
}

}  // namespace
