#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <QN/Array.hpp>
#include <QN/ReentrantLock.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UniString.hpp>
#include <RodEruziri/DrawingItem.hpp>
#include <RodEruziri/NativeImage.hpp>
#include <VX/Geometry.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/UserItemObserver.hpp>

namespace RodEruziri {
class NativeContext;
class Overlay;
}  // namespace RodEruziri

// The time chart of the monitoring pages, drawn on a user item of a dialog or tab page: one or more data lines
// (time series) as step lines over a tiled background picture (DATA 1200) and a grid, a vertical cursor line
// under the mouse, a time range the user selects by dragging (tiled with DATA 1201), and a tooltip with the
// time under the mouse and each line's value there. It draws no axis labels or legend.
//
// A line's x values are seconds relative to the moment it is added (negative: the past), so the chart keeps
// the time of the last added line and gives selected ranges as absolute base-library times (TIGetTime). Pixel
// positions map to times always through line 0's x range.
//
// Three layers: the chart's own (repainted when a line was added or the dialog library asks for a paint), the
// cursor overlay and the selection overlay (made by the first idle pass with work to do; a mouse move repaints
// only those). All charts of the process together repaint at most ten times a second from their idle passes,
// and the tooltip follows the mouse once it rests for half a second. The owner enables the panel's idle
// events.
//
// Thread rules: user-interface thread only. AddDataLine, AddIntDataLine, ClearDataLines, GetLineCount,
// GetKeptLine, GetSelectedRange, HasSelection, GetSelectionEndTime, EnableSelection and DisableSelection: any thread.
// Every data operation takes the chart's re-entrant lock, so a worker may add lines while the user-interface thread
// paints.
class Chart : public RodEruziri::DrawingItem, public VX::UserItemObserver, public VX::PanelObserver {
 public:
  struct FloatPoint {
    float x = 0;  // seconds relative to the moment the line is added
    float y = 0;
  };
  struct Color {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
  };
  // How AddDataLine treats the ranges it is given; any value not named here keeps them as they are.
  enum Range : int { WidenBoth = 1, KeepBoth = 2, WidenX = 3, WidenY = 4 };

  // Builds the chart on user item `itemId` of `panel`, which must outlive it.
  Chart(const VX::Panel& panel, short itemId);
  ~Chart() override;
  Chart(const Chart&) = delete;
  Chart& operator=(const Chart&) = delete;

  // Appends a line of `points` (kept as given, for the tooltip) with its colour and ranges, widened to the data
  // as `range` says (values that are no number or infinite widen nothing; the line breaks at them), and asks
  // for a chart repaint. A line of fewer than 2 points is not added (the repaint is
  // still asked for). Only the points that lie in the x range, with one neighbour on each side, are drawn;
  // the first and last given point serve only as neighbours. When a range is selected it moves with the time
  // axis, so that it stays on the same moment.
  void AddDataLine(QN::UniString name, QN::UniString unit, QN::PagedArray<FloatPoint> points, uint8_t r, uint8_t g,
                   uint8_t b, Range range, float xMinimum, float xMaximum, float yMinimum, float yMaximum);
  // The same for a line whose tooltip values are whole numbers.
  void AddIntDataLine(QN::UniString name, QN::UniString unit, QN::PagedArray<FloatPoint> points, uint8_t r, uint8_t g,
                      uint8_t b, Range range, float xMinimum, float xMaximum, float yMinimum, float yMaximum);
  // Forgets every line; asks for no repaint.
  void ClearDataLines();

  // What the chart kept of a line: its ranges after widening, the points kept for drawing and the largest
  // value in range (the greatest y, not below 0, of the points whose x lies in the x range).
  struct KeptLine {
    float xMinimum = 0;
    float xMaximum = 0;
    float yMinimum = 0;
    float yMaximum = 0;
    float largestInRange = 0;
    QN::PagedArray<FloatPoint> drawn;
  };
  size_t GetLineCount();
  // Line `index`, in the order of adding. REQUIRES: index < GetLineCount() (else QN::IllegalArgumentException).
  KeptLine GetKeptLine(size_t index);

  // Redraws the chart's layer at once.
  void RepaintChart();
  // The idle-time update for hosts that drive the chart themselves: a cursor left behind by the mouse is
  // taken away, a selection untouched for a second counts as finished; then the item is redrawn.
  void UpdateChartUI();

  // The selected time range in absolute seconds, from <= to; false when there is none (and without lines, when
  // from and to are left as they are). A finished selection, or one whose last change is over a second old,
  // is turned into times anew; otherwise the range computed last is returned.
  bool GetSelectedRange(int& from, int& to);
  bool HasSelection();
  // The tick count of the last change of the selection while one is set, else 0.
  uint32_t GetSelectionEndTime();
  // Dragging extends the selection only while selection is enabled (at start it is); a click sets its start
  // either way.
  void EnableSelection();
  void DisableSelection();
  // Show or hide the selection overlay, once it exists.
  void ShowSelection();
  void HideSelection();

  void ItemToolTipRequested(const VX::ItemHelpEvent& event, QN::UniString* toolTip) override;
  void UserItemClicked(const VX::UserItemClickEvent& event) override;
  void UserItemMouseMoved(const VX::UserItemMouseMoveEvent& event) override;
  void UserItemUpdate(const VX::UserItemUpdateEvent& event) override;
  void PanelIdle(const VX::PanelIdleEvent& event) override;

 private:
  struct Line {
    QN::PagedArray<FloatPoint> drawn;  // the points kept for drawing
    QN::PagedArray<FloatPoint> all;    // the points as given
    Color color;
    QN::UniString name;
    QN::UniString unit;
    float xMinimum = 0;
    float xMaximum = 0;
    float yMinimum = 0;
    float yMaximum = 0;
    float largestInRange = 0;
    bool ascending = false;  // x never decreases from point 1 on: the tooltip may search by halves
    bool integer = false;
  };
  struct Requests {
    bool chart = false;
    bool selection = false;
    bool cursor = false;
    bool toolTip = false;
  };

  // The index of the line added, or -1 when it was not.
  int AppendLine(QN::UniString name, QN::UniString unit, QN::PagedArray<FloatPoint> points, Color color, Range range,
                 float xMinimum, float xMaximum, float yMinimum, float yMaximum);
  void FollowTimeAxis(int64_t previousTime) QN_REQUIRES(lock_);
  // Seconds relative to the last added line at pixel `px`, through line 0's x range.
  int PixelToTime(float px) const QN_REQUIRES(lock_);
  bool IsUnderMouse() const;
  void LeaveIfMouseGone() QN_REQUIRES(lock_);
  void PaintChart(RodEruziri::NativeContext& context, int width, int height) QN_REQUIRES(lock_);
  void PaintLine(RodEruziri::NativeContext& context, const Line& line, int width, int height) const;
  void PaintSelection() QN_REQUIRES(lock_);
  void PaintCursor() QN_REQUIRES(lock_);
  void DrawCursorLine(RodEruziri::NativeContext& context, int height) const QN_REQUIRES(lock_);
  void RescaleSelection(int width) QN_REQUIRES(lock_);
  QN::UniString ToolTipText() const QN_REQUIRES(lock_);

  const RodEruziri::NativeImage background_;
  const RodEruziri::NativeImage selectionTile_;
  std::unique_ptr<RodEruziri::Overlay> cursorOverlay_;
  std::unique_ptr<RodEruziri::Overlay> selectionOverlay_;

  mutable QN::ReentrantLock lock_;
  QN::PagedArray<Line> lines_ QN_GUARDED_BY(lock_);
  int clientWidth_ QN_GUARDED_BY(lock_);  // as last seen on the user-interface thread
  float startX_ QN_GUARDED_BY(lock_) = 0;
  float endX_ QN_GUARDED_BY(lock_) = 0;
  bool selectionEnabled_ QN_GUARDED_BY(lock_) = true;
  int widthAtSelection_ QN_GUARDED_BY(lock_);
  VX::Point cursor_ QN_GUARDED_BY(lock_){-5, -5};
  Requests requests_ QN_GUARDED_BY(lock_);
  int64_t lastLineTime_ QN_GUARDED_BY(lock_) = 0;
  bool notDragging_ QN_GUARDED_BY(lock_) = true;
  bool selectionFinished_ QN_GUARDED_BY(lock_) = false;
  bool hasSelection_ QN_GUARDED_BY(lock_) = false;
  uint64_t selectionStamp_ QN_GUARDED_BY(lock_) = 0;
  uint64_t mouseMoveStamp_ QN_GUARDED_BY(lock_) = 0;
  int cachedFrom_ QN_GUARDED_BY(lock_) = 0;
  int cachedTo_ QN_GUARDED_BY(lock_) = 0;
};
