/*
 * Paints stored values as pie slices, with one lock guarding the state that the data side and the
 * paint side share. SetData stores values and colours and raises a redraw flag; the panel's idle
 * event finds the flag and calls Redraw; the item's update event paints the background first and
 * the slices over it, from whatever is stored at that moment.
 */
#include "Monitoring/PieChart.hpp"

#include <cmath>
#include <numbers>
#include <utility>

#include <QN/Synchronized.hpp>
#include <RodEruziri/UserItemUpdateNativeContext.hpp>
#include <VX/Panel.hpp>

#include "Base/UIUtilities.hpp"

namespace {

constexpr VX::ResourceId kBackgroundPicture = 1202;
constexpr float kDiameter = 75;
constexpr float kCentre = 37;
constexpr float kFullCircle = 2 * std::numbers::pi_v<float>;
constexpr float kTop = 3 * std::numbers::pi_v<float> / 2;
const RodEruziri::ArcBox kPieBox{0, 0, kDiameter, kDiameter};

void DrawBackground(RodEruziri::NativeContext& context, const RodEruziri::NativeImage& picture) {
  // Leaving here keeps an empty picture's size out of the divisions below.
  if (picture.IsEmpty()) return;
  RodEruziri::ImagePlacement placement;
  placement.scaleX = static_cast<float>(context.GetWidth()) / static_cast<float>(picture.GetWidth());
  placement.scaleY = static_cast<float>(context.GetHeight()) / static_cast<float>(picture.GetHeight());
  placement.filter = 1;
  context.DrawImage(picture, placement);
}

void DrawCircle(RodEruziri::NativeContext& context) {
  context.SetForeColor(Gfx::Color(255, 255, 255, 255));
  context.BeginPolygon();
  context.ArcTo(kPieBox, 0, kFullCircle);
  context.EndPolygon(RodEruziri::PolygonStyle::Framed);
}

// Slices from the top in the negative angle direction, the last value first. A total of 0 or one that is
// not a finite number would make every sweep not a number: then no slice is drawn.
void DrawSlices(RodEruziri::NativeContext& context, const QN::Array<float>& values,
                const QN::Array<Chart::Color>& colors) {
  float total = 0;
  for (float value : values) total += value;
  if (total == 0 || !std::isfinite(total)) return;
  float start = kTop;
  // The test comes before the decrement, so the unsigned index runs from size - 1 down to 0 and an
  // empty array is never entered. With values {1, 3} the total is 4: value 3 sweeps 3/4 of the
  // circle from the top, then value 1 takes the remaining quarter.
  for (size_t i = values.GetSize(); i-- > 0;) {
    const float sweep = values[i] / total * kFullCircle;
    if (sweep == 0) continue;
    // A value without a colour of its own gets the default one instead of a read past the end.
    const Chart::Color color = i < colors.GetSize() ? colors[i] : Chart::Color();
    context.SetForeColor(Gfx::Color(color.r, color.g, color.b, 255));
    context.SetBackColor(Gfx::Color(color.r, color.g, color.b, 255));
    context.BeginPolygon();
    context.MoveTo(kCentre, kCentre);
    context.ArcTo(kPieBox, start, -sweep);
    context.EndPolygon(RodEruziri::PolygonStyle::FilledAndFramed);
    start -= sweep;
  }
}

}  // namespace

PieChart::PieChart(const VX::Panel& panel, short itemId)
    : VX::UserItem(panel, itemId),
      background_(RodEruziri::NativeImage::FromResource(OVC::GetLibResModule(), kBackgroundPicture,
                                                        RodEruziri::ImageFormat::PNG)) {
  Attach(static_cast<VX::UserItemObserver&>(*this));
  GetPanel().Attach(static_cast<VX::PanelObserver&>(*this));
  EnableMouseMoveEvent();
}

PieChart::~PieChart() = default;

// Both arrays change under one hold of the lock, so a paint never pairs new values with old
// colours.
void PieChart::SetData(QN::Array<float> values, QN::Array<Chart::Color> colors) {
  QN::Synchronized hold(lock_);
  values_ = std::move(values);
  colors_ = std::move(colors);
  redrawRequested_ = true;
}

QN::Array<float> PieChart::GetValues() const {
  QN::Synchronized hold(lock_);
  return values_;
}

void PieChart::UpdateChartUI() {
  QN::Synchronized hold(lock_);
  if (!redrawRequested_) return;
  // Redraw runs with the lock held, which is reentrant, so a paint on this same thread can take it
  // again. Holding it until the flag is cleared keeps a SetData from slipping in between and
  // losing its request.
  Redraw();
  redrawRequested_ = false;
}

void PieChart::PanelIdle(const VX::PanelIdleEvent& /*event*/) { UpdateChartUI(); }

void PieChart::UserItemMouseMoved(const VX::UserItemMouseMoveEvent& event) {
  QN::Synchronized hold(lock_);
  // Compared before the new position is stored, so an event at an unchanged position leaves the
  // tooltip alone.
  if (event.GetPosition() != mouse_) UpdateToolTip();
  mouse_ = event.GetPosition();
}

void PieChart::UserItemUpdate(const VX::UserItemUpdateEvent& event) {
  QN::Synchronized hold(lock_);
  RodEruziri::UserItemUpdateNativeContext context(event);
  DrawBackground(context, background_);
  context.SetLineWidth(1);
  context.SetAntialiasing(/*on=*/true);
  if (firstPaint_) {
    DrawCircle(context);
    firstPaint_ = false;
  }
  if (values_.GetSize() < 2) return;
  DrawSlices(context, values_, colors_);
}
