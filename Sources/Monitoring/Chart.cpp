#include "Monitoring/Chart.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <QN/Clock.hpp>
#include <QN/Synchronized.hpp>
#include <RodEruziri/NativeContext.hpp>
#include <RodEruziri/Overlay.hpp>
#include <Shapery/Classify.hpp>
#include <VX/Mouse.hpp>
#include <VX/Panel.hpp>

#include "Base/UIUtilities.hpp"

namespace {

constexpr VX::ResourceId kBackgroundPicture = 1200;
constexpr VX::ResourceId kSelectionPicture = 1201;
constexpr int16_t kChartStrings = 32160;
constexpr int16_t kSelectRangeHint = 21;
constexpr int16_t kIntegerValueFormat = 27;
constexpr int16_t kDecimalValueFormat = 28;
constexpr uint32_t kToolTipTimeFlags = 16;
const Gfx::Color kGridColor(100, 100, 200, 50);
const Gfx::Color kCursorColor(0, 0, 0, 50);

// The tick count of the last idle repaint of any chart; touched only on the user-interface thread.
uint64_t lastIdleRepaint = 0;

// These ticks serve the stamps and the waiting times only. Times of the data come from TIGetTime,
// and the two scales must not be mixed.
uint64_t Now() { return QN::clockManager.GetCurrentTicks(); }
uint64_t TicksPerSecond() { return QN::clockManager.GetTicksPerSecond(); }

// Whether more than `ticks` ticks passed since `stamp`.
bool Elapsed(uint64_t stamp, uint64_t ticks) { return Now() > stamp + ticks; }

bool IsDrawable(float value) { return Shapery::ClassifyDouble(value) == Shapery::kOrdinary; }

// Seconds truncated toward zero; a value that is not a number counts as 0 and one beyond an int is cut to it.
int TruncateSeconds(double seconds) {
  // Comes before the clamp, which would hand a NaN through unchanged, and converting a NaN to int
  // is undefined.
  if (std::isnan(seconds)) return 0;
  constexpr double kLowest = std::numeric_limits<int>::lowest();
  constexpr double kHighest = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(seconds, kLowest, kHighest));
}

RodEruziri::NativeImage LoadPicture(VX::ResourceId id) {
  return RodEruziri::NativeImage::FromResource(OVC::GetLibResModule(), id, RodEruziri::ImageFormat::PNG);
}

// Tiles `picture` from `left` to `right`: whole tiles at their natural width, stretched to `height`, and one
// last tile squeezed to end exactly at `right`. Whole tiles are drawn with filter `wholeFilter`.
void TileAcross(RodEruziri::NativeContext& context, const RodEruziri::NativeImage& picture, float left, float right,
                int height, short wholeFilter) {
  if (picture.IsEmpty()) return;
  const auto tileWidth = static_cast<float>(picture.GetWidth());
  RodEruziri::ImagePlacement placement;
  placement.scaleY = static_cast<float>(height) / static_cast<float>(picture.GetHeight());
  placement.filter = wholeFilter;
  float x = left;
  // With left 0, right 250 and tiles 100 wide, two whole tiles go to 0 and 100 and the last one is
  // squeezed by 0.5 at 200. At right 200 the second tile is already the last one, with a scale of
  // 1. When left equals right nothing is drawn, which is how an empty selection stays invisible.
  for (int k = 0; (right - left) / tileWidth > static_cast<float>(k + 1); ++k) {
    placement.x = x;
    context.DrawImage(picture, placement);
    x += tileWidth;
  }
  if (x < right) {
    placement.x = x;
    placement.scaleX = (right - x) / tileWidth;
    placement.filter = 2;
    context.DrawImage(picture, placement);
  }
}

// The grid's cells are square, at least 4 rows, at most 15 pixels once the height reaches 60. A height too
// small for a cell of one pixel gets no grid.
void DrawGrid(RodEruziri::NativeContext& context, int width, int height) {
  // Integer division decides here: a height of 100 gives 16 at 6 rows and 14 at 7, so the step is
  // 14. A height of 60 stays at 4 rows of 15.
  int rows = 4;
  while (height / rows > 15) ++rows;
  const int step = height / rows;
  // A step of 0 would keep the loops below from ever advancing.
  if (step <= 0) return;
  context.SetForeColor(kGridColor);
  context.SetLineWidth(1);
  for (int x = 0; x < width; x += step) {
    context.MoveTo(static_cast<float>(x), 0);
    context.LineTo(static_cast<float>(x), static_cast<float>(height));
  }
  for (int y = 0; y < height; y += step) {
    context.MoveTo(0, static_cast<float>(y));
    context.LineTo(static_cast<float>(width), static_cast<float>(y));
  }
}

struct Pixel {
  float x;
  float y;
};

// Values to pixels for one line in a client area of `width` x `height`. The y maximum lands 5 % of the height
// below the top edge (plus one pixel), the y minimum one pixel below the bottom edge; an empty range maps every
// point to x = 0 or y = height.
struct Mapping {
  double xMinimum;
  double xMaximum;
  double yMinimum;
  double yMaximum;
  double width;
  double height;

  Pixel operator()(float x, float y) const {
    // With x from -100 to 0 and a width of 200, x = -25 lands at 75 / 100 * 200 = 150. PixelToTime
    // is the way back, so a change here needs one there.
    const double px = xMinimum == xMaximum ? 0 : (x - xMinimum) / (xMaximum - xMinimum) * width;
    // With y from 0 to 10 and a height of 100, y = 10 lands at 6, y = 5 at 53.5 and y = 0 at 101.
    const double py =
        yMinimum == yMaximum ? height : height - (y - yMinimum) / (yMaximum - yMinimum) * height * 0.95 + 1;
    return Pixel{static_cast<float>(px), static_cast<float>(py)};
  }
};

// Whether a point at `x` comes after time `t` in the tooltip's search.
bool IsAfter(int t, float x) { return static_cast<double>(t) < static_cast<double>(x); }

// The value a line shows at `t`: that of the first point after point 0 whose x is greater than `t`, or of the
// last point. Points whose x never decreases are searched by halves, others walked in order.
template <typename Points>
float ValueAt(const Points& points, bool ascending, int t) {
  // Needs at least one point; ToolTipText passes over lines with fewer than two.
  auto first = points.begin() + 1;
  // For points at -30, -20 and -10, t = -25 gives the value at -20, and t = -20 the value at -10.
  // This matches the step line, where a value holds from the previous point up to its own. At t =
  // -40 the value at -20 is returned, as point 0 is not looked at.
  auto found = ascending ? std::upper_bound(first, points.end(), t,
                                            [](int time, const auto& point) { return IsAfter(time, point.x); })
                         : std::find_if(first, points.end(), [t](const auto& point) { return IsAfter(t, point.x); });
  return found == points.end() ? points.GetLast().y : found->y;
}

}  // namespace

Chart::Chart(const VX::Panel& panel, short itemId)
    : RodEruziri::DrawingItem(panel, itemId),
      background_(LoadPicture(kBackgroundPicture)),
      selectionTile_(LoadPicture(kSelectionPicture)),
      clientWidth_(GetWidth()),
      widthAtSelection_(GetWidth()) {
  // The casts pick one observer base each: clicks, moves and updates come through the item,
  // PanelIdle through the panel. Without the second, added lines would wait for the next update to
  // be painted.
  Attach(static_cast<VX::UserItemObserver&>(*this));
  GetPanel().Attach(static_cast<VX::PanelObserver&>(*this));
  EnableMouseMoveEvent();
}

Chart::~Chart() {
  // The overlays were built on this item, so they go while the chart is still whole.
  selectionOverlay_.reset();
  cursorOverlay_.reset();
}

void Chart::AddDataLine(QN::UniString name, QN::UniString unit, QN::PagedArray<FloatPoint> points, uint8_t r, uint8_t g,
                        uint8_t b, Range range, float xMinimum, float xMaximum, float yMinimum, float yMaximum) {
  AppendLine(std::move(name), std::move(unit), std::move(points), Color{r, g, b}, range, xMinimum, xMaximum, yMinimum,
             yMaximum);
}

void Chart::AddIntDataLine(QN::UniString name, QN::UniString unit, QN::PagedArray<FloatPoint> points, uint8_t r,
                           uint8_t g, uint8_t b, Range range, float xMinimum, float xMaximum, float yMinimum,
                           float yMaximum) {
  // Held across both steps, so that no other thread can clear the lines between the append and the
  // use of its index. AppendLine takes the lock again, which a re-entrant lock allows.
  QN::Synchronized hold(lock_);
  const int added = AppendLine(std::move(name), std::move(unit), std::move(points), Color{r, g, b}, range, xMinimum,
                               xMaximum, yMinimum, yMaximum);
  if (added >= 0) lines_[static_cast<size_t>(added)].integer = true;
}

int Chart::AppendLine(QN::UniString name, QN::UniString unit, QN::PagedArray<FloatPoint> points, Color color,
                      Range range, float xMinimum, float xMaximum, float yMinimum, float yMaximum) {
  QN::Synchronized hold(lock_);
  requests_.chart = true;
  const size_t count = points.GetSize();
  if (count < 2) return -1;
  Line line;
  line.xMinimum = xMinimum;
  line.xMaximum = xMaximum;
  line.yMinimum = yMinimum;
  line.yMaximum = yMaximum;
  // Only numbers widen a range: one infinite value would squeeze every other onto an edge.
  if (range == WidenBoth || range == WidenX) {
    // Widening starts from the given limits, so they can grow but never shrink: -60 to 0 with
    // points from -90 to -5 becomes -90 to 0.
    for (const FloatPoint& p : points) {
      if (!std::isfinite(p.x)) continue;
      line.xMinimum = std::min(line.xMinimum, p.x);
      line.xMaximum = std::max(line.xMaximum, p.x);
    }
  }
  // Holds the line by reference and so tests against the widened x limits; the y pass must
  // therefore stay after the x pass. An x that is NaN fails both comparisons and is out of range.
  auto inRange = [&line](const FloatPoint& p) { return p.x >= line.xMinimum && p.x <= line.xMaximum; };
  if (range == WidenBoth || range == WidenY) {
    for (const FloatPoint& p : points) {
      if (!inRange(p) || !std::isfinite(p.y)) continue;
      line.yMinimum = std::min(line.yMinimum, p.y);
      line.yMaximum = std::max(line.yMaximum, p.y);
    }
  }
  // Leaves out the first and last point so that both neighbours exist. For a range of -60 to 0 and
  // points at -90, -70, -50, -10, 5 and 20, the points from -70 to 5 are kept: -70 leads into the
  // range and 5 leads out of it.
  for (size_t m = 1; m + 1 < count; ++m) {
    const FloatPoint& p = points[m];
    const bool enters = p.x <= line.xMinimum && points[m + 1].x >= line.xMinimum;
    const bool leaves = p.x >= line.xMaximum && points[m - 1].x <= line.xMaximum;
    if (enters || leaves || inRange(p)) line.drawn.Push(p);
  }
  // Unlike the loop above, this one also counts the first and the last given point.
  for (const FloatPoint& p : points) {
    if (inRange(p) && p.y > line.largestInRange) line.largestInRange = p.y;
  }
  line.ascending = true;
  // Starts at the pair of points 1 and 2 because ValueAt never looks at point 0. A NaN makes the
  // comparison false, so such a line is walked in order; a search by halves could miss its point.
  for (size_t m = 2; m < count && line.ascending; ++m) line.ascending = points[m].x >= points[m - 1].x;
  line.all = std::move(points);
  line.name = std::move(name);
  line.unit = std::move(unit);
  line.color = color;
  lines_.Push(std::move(line));

  const int64_t previousTime = lastLineTime_;
  lastLineTime_ = TIGetTime();
  FollowTimeAxis(previousTime);
  return static_cast<int>(lines_.GetSize() - 1);
}

// The selection stays on the same moment while the time axis moves on by the time since the last line.
void Chart::FollowTimeAxis(int64_t previousTime) {
  if (!hasSelection_) return;
  const Line& first = lines_.GetFirst();
  const double span = static_cast<double>(first.xMaximum) - first.xMinimum;
  // A span of zero or NaN would turn both ends into infinities or NaN, and they would stay so
  // until the next click.
  if (span == 0 || !std::isfinite(span)) return;
  // With a width of 600 pixels, a span of 3600 seconds and 60 seconds since the last line, the
  // selection moves 10 pixels to the left.
  const auto shift =
      static_cast<float>(static_cast<double>(clientWidth_) * static_cast<double>(lastLineTime_ - previousTime) / span);
  startX_ -= shift;
  endX_ -= shift;
}

// The selection and lastLineTime_ stay, so when the lines are cleared and added anew, the first
// new line still shifts the selection by the time that has passed.
void Chart::ClearDataLines() {
  QN::Synchronized hold(lock_);
  lines_.Clear();
}

size_t Chart::GetLineCount() {
  QN::Synchronized hold(lock_);
  return lines_.GetSize();
}

// Returns a value, not a reference into lines_, because the lock is given back on return and
// another thread may then clear the lines.
Chart::KeptLine Chart::GetKeptLine(size_t index) {
  QN::Synchronized hold(lock_);
  const Line& line = lines_[index];
  return KeptLine{line.xMinimum, line.xMaximum, line.yMinimum, line.yMaximum, line.largestInRange, line.drawn};
}

// With x from -3600 to 0 and a width of 600, pixel 150 is -2700. Needs at least one line. It uses
// clientWidth_ instead of asking the item, as GetSelectedRange may call it from a worker thread.
int Chart::PixelToTime(float px) const {
  const Line& first = lines_.GetFirst();
  if (clientWidth_ == 0) return TruncateSeconds(first.xMinimum);
  const double span = static_cast<double>(first.xMaximum) - first.xMinimum;
  return TruncateSeconds(static_cast<double>(px) / clientWidth_ * span + first.xMinimum);
}

bool Chart::IsUnderMouse() const { return VX::GetItemUnderMouse(GetPanel()) == &GetData(); }

void Chart::LeaveIfMouseGone() {
  // A negative x means the cursor is already away, so a leave is handled once and does not finish
  // the selection again on each pass.
  if (IsUnderMouse() || cursor_.x < 0) return;
  cursor_ = VX::Point{-1, 0};
  notDragging_ = true;
  // Leaving the item ends a drag, and the next GetSelectedRange computes the range at once instead
  // of waiting a second.
  selectionFinished_ = true;
}

void Chart::RepaintChart() {
  QN::Synchronized hold(lock_);
  const VX::Rect client = GetRect();
  // Refreshed at every repaint, so that calls from other threads map pixels with the width last
  // painted.
  clientWidth_ = client.GetWidth();
  RodEruziri::NativeContext context(GetLayer());
  PaintChart(context, client.GetWidth(), client.GetHeight());
}

void Chart::PaintChart(RodEruziri::NativeContext& context, int width, int height) {
  context.SetAntialiasing(/*on=*/true);
  context.SetLineWidth(1);
  context.Clear();
  // The order sets what covers what: the background lies lowest, the grid over the lines.
  TileAcross(context, background_, 0, static_cast<float>(width), height, 2);
  for (const Line& line : lines_) PaintLine(context, line, width, height);
  DrawGrid(context, width, height);
}

// A step line: each value holds from the previous drawn point's x up to its own, the last one runs on to
// the right edge. Points closer than one pixel to the last drawn one are left out. A point that cannot be
// drawn (a value that is no number, or infinite) breaks the line up to its x: the next point's value starts
// anew from there, and after a last such point nothing runs on.
void Chart::PaintLine(RodEruziri::NativeContext& context, const Line& line, int width, int height) const {
  if (line.drawn.GetSize() < 2) return;
  context.SetForeColor(Gfx::Color(line.color.r, line.color.g, line.color.b, 255));
  const Mapping toPixel{line.xMinimum,
                        line.xMaximum,
                        line.yMinimum,
                        line.yMaximum,
                        static_cast<double>(width),
                        static_cast<double>(height)};
  // Tests the pixels and not the values, so a range that maps a good value to something undrawable
  // is caught too.
  auto drawable = [](const Pixel& p) { return IsDrawable(p.x) && IsDrawable(p.y); };
  Pixel current = toPixel(line.drawn.GetFirst().x, line.drawn.GetFirst().y);
  if (!drawable(current)) current = Pixel{0, static_cast<float>(height)};
  context.MoveTo(current.x, current.y);
  Pixel last = current;
  bool broken = false;
  for (size_t i = 1; i < line.drawn.GetSize(); ++i) {
    last = toPixel(line.drawn[i].x, line.drawn[i].y);
    if (!drawable(last)) {
      broken = true;
      // Moves the start of the next piece up to the bad point, and never backwards. An x that is
      // itself undrawable leaves the start where it was.
      if (IsDrawable(last.x)) current.x = std::max(current.x, last.x);
      continue;
    }
    // For pixels (0, 50), (10, 40), (20, NaN) and (30, 20), the line stops at (10, 40), leaves a
    // gap up to x = 20 and starts again at (20, 20).
    if (broken) {
      current.y = last.y;
      context.MoveTo(current.x, current.y);
      broken = false;
    }
    // From x = 10, points at 10.4 and 10.9 are passed over and one at 11.2 is drawn. A point that
    // goes back in x is passed over as well.
    if (last.x < current.x + 1) continue;
    // First straight up or down at the old x, then across to the new one; swapped, each value
    // would hold after its point instead of before it.
    context.LineTo(current.x, last.y);
    context.LineTo(last.x, last.y);
    current = last;
  }
  if (!broken) context.LineTo(static_cast<float>(width), last.y);
}

void Chart::UpdateChartUI() {
  {
    QN::Synchronized hold(lock_);
    LeaveIfMouseGone();
    if (Elapsed(selectionStamp_, TicksPerSecond())) {
      selectionFinished_ = true;
      notDragging_ = true;
      // Judged here by pixels, while GetSelectedRange judges by whole seconds: two ends within the
      // same second count here and no longer there.
      hasSelection_ = startX_ != endX_;
    }
  }
  Redraw();
}

bool Chart::GetSelectedRange(int& from, int& to) {
  QN::Synchronized hold(lock_);
  if (lines_.IsEmpty()) return false;
  // A stamp of 0 means that the selection was never touched, which must not count as an old one.
  const bool stale = selectionStamp_ != 0 && Elapsed(selectionStamp_, TicksPerSecond());
  // The first case recomputes at every call, so the times follow later shifts of the ends. The
  // second runs once for each finish, because selectionFinished_ is reset below.
  if ((startX_ != endX_ && stale) || (notDragging_ && selectionFinished_)) {
    // PixelToTime is relative to the last line: -2700 with a last line time of 100000 gives 97300.
    // The sum is made in double so that a result beyond an int is cut to its limit instead of
    // overflowing.
    cachedFrom_ = TruncateSeconds(static_cast<double>(PixelToTime(startX_)) + static_cast<double>(lastLineTime_));
    cachedTo_ = TruncateSeconds(static_cast<double>(PixelToTime(endX_)) + static_cast<double>(lastLineTime_));
    // A drag to the left leaves endX_ below startX_.
    if (cachedFrom_ > cachedTo_) std::swap(cachedFrom_, cachedTo_);
    hasSelection_ = cachedFrom_ != cachedTo_;
    selectionFinished_ = false;
  } else if (stale) {
    // Reached only when both ends lie on the same pixel, as after a click without a drag.
    hasSelection_ = false;
  }
  from = cachedFrom_;
  to = cachedTo_;
  return hasSelection_;
}

bool Chart::HasSelection() {
  QN::Synchronized hold(lock_);
  return hasSelection_;
}

uint32_t Chart::GetSelectionEndTime() {
  QN::Synchronized hold(lock_);
  // Keeps the low 32 bits of the tick count, so values wrap: compare them for change, not for
  // order.
  return hasSelection_ ? static_cast<uint32_t>(selectionStamp_) : 0;
}

void Chart::EnableSelection() {
  QN::Synchronized hold(lock_);
  selectionEnabled_ = true;
}

void Chart::DisableSelection() {
  QN::Synchronized hold(lock_);
  selectionEnabled_ = false;
}

void Chart::ShowSelection() {
  if (selectionOverlay_) selectionOverlay_->Show();
}

void Chart::HideSelection() {
  if (selectionOverlay_) selectionOverlay_->Hide();
}

void Chart::UserItemClicked(const VX::UserItemClickEvent& event) {
  QN::Synchronized hold(lock_);
  const auto x = static_cast<float>(event.GetPosition().x);
  startX_ = x;
  endX_ = x;
  // Lets the next GetSelectedRange replace the old range with this empty one; until then
  // hasSelection_ keeps its former value.
  selectionFinished_ = true;
  selectionStamp_ = Now();
  requests_.selection = true;
  // The new ends are pixels of the present width, which becomes the base for RescaleSelection.
  clientWidth_ = GetWidth();
  widthAtSelection_ = clientWidth_;
}

void Chart::UserItemMouseMoved(const VX::UserItemMouseMoveEvent& event) {
  QN::Synchronized hold(lock_);
  mouseMoveStamp_ = Now();
  if (lines_.IsEmpty() || event.GetSource() != this) return;
  const VX::Point position = event.GetPosition();
  if (event.IsLeftButtonDown() && selectionEnabled_) {
    // Holds back the range while the mouse is dragging. The first move without the button sets the
    // flag again, and with selectionFinished_ still set from the click the range is then computed
    // at once.
    notDragging_ = false;
    endX_ = static_cast<float>(position.x);
    selectionStamp_ = Now();
    requests_.selection = true;
    hasSelection_ = endX_ != startX_;
  } else {
    notDragging_ = true;
    requests_.cursor = true;
  }
  if (position != cursor_) {
    cursor_ = position;
    requests_.toolTip = true;
  }
}

void Chart::UserItemUpdate(const VX::UserItemUpdateEvent& /*event*/) {
  QN::Synchronized hold(lock_);
  if (!IsVisible()) return;
  RepaintChart();
  // The overlay is missing until an idle pass has made it. Painting it here also fits the
  // selection to a changed width.
  if (selectionOverlay_) PaintSelection();
}

void Chart::PanelIdle(const VX::PanelIdleEvent& /*event*/) {
  const uint64_t now = Now();
  // Checked before the lock is taken, so frequent idle events cost little. The requests stay set,
  // so work put off here is done in a later pass.
  if (now < lastIdleRepaint + TicksPerSecond() / 10) return;
  QN::Synchronized hold(lock_);
  if (requests_.toolTip && Elapsed(mouseMoveStamp_, TicksPerSecond() / 2)) {
    UpdateToolTip();
    requests_.toolTip = false;
  }
  if (!requests_.chart && !requests_.selection && !requests_.cursor) return;
  // Comes before the painting, so that both overlays are drawn without a cursor the mouse has left
  // behind.
  LeaveIfMouseGone();
  if (!cursorOverlay_) cursorOverlay_ = std::make_unique<RodEruziri::Overlay>(*this);
  PaintCursor();
  requests_.cursor = false;
  if (!selectionOverlay_) selectionOverlay_ = std::make_unique<RodEruziri::Overlay>(*this);
  if (requests_.selection) {
    PaintSelection();
    // Cleared only after painting, because RescaleSelection reads it to learn that the ends are
    // fresh.
    requests_.selection = false;
  }
  if (requests_.chart) {
    RepaintChart();
    requests_.chart = false;
  }
  lastIdleRepaint = now;
}

void Chart::RescaleSelection(int width) {
  // A pending request means the ends were just set in the present width, so scaling would move
  // them away from the mouse. Otherwise, going from 400 to 600 pixels moves ends at 100 and 200 to
  // 150 and 300.
  if (width == widthAtSelection_ || requests_.selection) return;
  if (widthAtSelection_ != 0) {
    const float factor = static_cast<float>(width) / static_cast<float>(widthAtSelection_);
    startX_ *= factor;
    endX_ *= factor;
  }
  widthAtSelection_ = width;
}

void Chart::PaintSelection() {
  selectionOverlay_->Clear();
  const VX::Rect client = GetRect();
  // Must precede the use of startX_ and endX_ below, which it may change.
  RescaleSelection(client.GetWidth());
  RodEruziri::NativeContext context(selectionOverlay_->GetImage());
  context.SetAntialiasing(/*on=*/true);
  TileAcross(context, selectionTile_, std::min(startX_, endX_), std::max(startX_, endX_), client.GetHeight(), 1);
  DrawCursorLine(context, client.GetHeight());
}

void Chart::PaintCursor() {
  cursorOverlay_->Clear();
  RodEruziri::NativeContext context(cursorOverlay_->GetImage());
  context.SetAntialiasing(/*on=*/true);
  DrawCursorLine(context, GetHeight());
}

void Chart::DrawCursorLine(RodEruziri::NativeContext& context, int height) const {
  context.SetForeColor(kCursorColor);
  context.SetLineWidth(1);
  // A cursor that is away has a negative x, so its line falls left of the visible area.
  context.MoveTo(static_cast<float>(cursor_.x), 0);
  context.LineTo(static_cast<float>(cursor_.x), static_cast<float>(height));
}

void Chart::ItemToolTipRequested(const VX::ItemHelpEvent& event, QN::UniString* toolTip) {
  QN::Synchronized hold(lock_);
  if (lines_.IsEmpty()) {
    *toolTip = QN::UniString();
    return;
  }
  // From here on text is appended, so what the tooltip already holds is kept; only a chart without
  // lines empties it.
  if (event.GetSource() != this) return;
  *toolTip += ToolTipText();
}

QN::UniString Chart::ToolTipText() const {
  const int t = PixelToTime(static_cast<float>(cursor_.x));
  QN::UniString text = TIGetTimeString(static_cast<int64_t>(t) + lastLineTime_, 0, kToolTipTimeFlags);
  text += u'\n';
  // Kept in named strings because the loop passes pointers to their characters.
  const std::string integerFormat = OVC::GetLibResIndString(kChartStrings, kIntegerValueFormat).ToUtf8();
  const std::string decimalFormat = OVC::GetLibResIndString(kChartStrings, kDecimalValueFormat).ToUtf8();
  for (const Line& line : lines_) {
    if (line.all.GetSize() < 2) continue;
    const float value = ValueAt(line.all, line.ascending, t);
    const std::string& format = line.integer ? integerFormat : decimalFormat;
    const std::string unit = line.unit.ToUtf8();
    text += line.name;
    // The format strings in the resources must take these arguments in this order: value, unit,
    // largest value in range, unit.
    text += QN::UniString::Printf(QN::RuntimeFormat{format.c_str()}, value, unit, line.largestInRange, unit);
  }
  text += OVC::GetLibResIndString(kChartStrings, kSelectRangeHint);
  return text;
}
