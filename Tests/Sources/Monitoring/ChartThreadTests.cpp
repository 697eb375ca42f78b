#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include <OVCTest/LibraryResourcesTest.hpp>
#include <QN/Clock.hpp>

#include "ChartTestSupport.hpp"
#include "Monitoring/Chart.hpp"
#include "Monitoring/PieChart.hpp"

namespace {

using MonitoringTest::ChartHostDialog;
using MonitoringTest::Points;
using VX::Testing::DialogDriver;

class ChartThreadTest : public OVCTest::LibraryResourcesTest {
 protected:
  void SetUp() override {
    OVCTest::LibraryResourcesTest::SetUp();
    MonitoringTest::HoldTheClock();
  }
};

// A worker adds lines, reads the selection and hands a pie chart new data while the user-interface thread
// moves the mouse, drags, asks for tooltips, idles and paints. The worker's last lines are all that is left.
TEST_F(ChartThreadTest, AWorkerFeedsTheChartsWhileTheUserInterfaceThreadPaints) {
  ChartHostDialog dialog(300, 100);
  Chart chart(dialog, 1);
  PieChart pie(dialog, 2);
  dialog.EnableIdleEvent();
  dialog.RunOpen([&](DialogDriver& d) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
      for (int i = 0; i < 200; ++i) {
        if (i % 50 == 0) chart.ClearDataLines();
        const auto value = static_cast<float>(i);
        chart.AddDataLine("v", "%", Points({{-400, value}, {-300, 1}, {-100, value}, {0, 2}}), 255, 0, 0,
                          Chart::WidenBoth, -300, 0, 0, 0);
        int from = 0;
        int to = 0;
        chart.GetSelectedRange(from, to);
        chart.HasSelection();
        chart.GetSelectionEndTime();
        pie.SetData({1, value}, {{255, 0, 0}, {0, 0, 255}});
      }
      done = true;
    });
    for (int step = 0; !done; ++step) {
      QN::TestClock::Advance(150);
      if (step % 7 == 0) d.ClickAt(1, step % 300, 50);
      d.MouseAt(1, (step * 13) % 300, 50, /*leftButtonDown=*/step % 3 == 0);
      d.Idle();
      d.ToolTip(1);
      if (step % 5 == 0) chart.RepaintChart();
    }
    worker.join();
    EXPECT_EQ(chart.GetLineCount(), 50u);
  });
}

}  // namespace
