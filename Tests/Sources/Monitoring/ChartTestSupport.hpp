#pragma once

#include <initializer_list>
#include <utility>

#include <QN/Array.hpp>
#include <QN/Clock.hpp>
#include <RodEruziri/NativeImage.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/Resources.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "Base/UIUtilities.hpp"
#include "Monitoring/Chart.hpp"

namespace MonitoringTest {

// A dialog made at run time for the charts: items 1 and 2 are user items of `width` x `height`, item 1 at the
// top-left corner (so that its coordinates are the picture's), item 2 below it.
class ChartHostDialog : public VX::ModalDialog {
 public:
  ChartHostDialog(int width, int height) : VX::ModalDialog(Layout(width, height), OVC::GetLibResModule()) {}

  // Opens the dialog, lets `steps` act on it as the user, and closes it.
  template <typename Steps>
  void RunOpen(Steps steps) {
    VX::Testing::OnDialog<ChartHostDialog>([&steps](VX::Testing::DialogDriver& d) {
      steps(d);
      d.Close();
    });
    Invoke();
  }

 private:
  static VX::DialogResource Layout(int width, int height) {
    VX::DialogResource layout;
    layout.width = width + 20;
    layout.height = 2 * height + 20;
    for (short index : {1, 2}) {
      VX::ItemResource item;
      item.index = index;
      item.kind = VX::ItemKind::UserItem;
      item.rect = VX::Rect::FromSize(0, index == 1 ? 0 : height + 10, width, height);
      layout.items.push_back(item);
    }
    return layout;
  }
};

// The clock moves only when the test moves it, from tick counts well above the charts' idle throttle of a
// tenth of a second, whatever the clock read at start.
inline void HoldTheClock() {
  QN::TestClock::SetScale(1e-6);
  QN::TestClock::Advance(10'000);
}

inline QN::PagedArray<Chart::FloatPoint> Points(std::initializer_list<Chart::FloatPoint> points) {
  return QN::PagedArray<Chart::FloatPoint>(points);
}

// Whether two pictures differ at (x, y).
inline bool Differs(const RodEruziri::NativeImage& a, const RodEruziri::NativeImage& b, int x, int y) {
  return a.GetPixel(x, y) != b.GetPixel(x, y);
}

}  // namespace MonitoringTest
