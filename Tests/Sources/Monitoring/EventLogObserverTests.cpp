/*
 * Checks what the observer does when nothing is overridden: how it steps the icon on a list's
 * header button, and which time range and row count it asks for. The icon test needs a list
 * control, so the fixture builds one on a dialog made from an in-memory layout.
 */
#include <gtest/gtest.h>

#include <OVCTest/LibraryResourcesTest.hpp>
#include <QN/Clock.hpp>
#include <VX/ListBox.hpp>
#include <VX/ModalDialog.hpp>

#include "Monitoring/EventLogObserver.hpp"
#include "Monitoring/PerformanceData.hpp"

namespace {

constexpr const char* kLayout = R"(
dialog 700 modal
  size 420 200
  title "Log"
  item 1 listbox 10 10 400 150
)";

// A list with a header in a dialog that is never shown, and an observer that overrides nothing.
class EventLogObserverTest : public OVCTest::LibraryResourcesTest {
 protected:
  void SetUp() override {
    OVCTest::LibraryResourcesTest::SetUp();
    list.SetTabFieldCount(2);
    list.SetHeaderFlags(true);
  }

  // Declaration order matters: the dialog is built from the layouts' module, and the list from the
  // dialog.
  OVCTest::TextResources layouts{kLayout};
  VX::ModalDialog dialog{layouts.GetModule(), 700};
  VX::SingleSelListBox list{dialog, 1};
  EventLogObserver observer;
};

TEST_F(EventLogObserverTest, TheWaitIconStartsAt31112AndCycles31104To31111) {
  struct Case {
    VX::ResourceId shown;
    VX::ResourceId next;
  };
  // Icons outside 31104 to 31112, such as 0 or 31113, lead to 31112; both 31112 and 31111 lead to
  // 31104.
  const Case cases[] = {
      {0, 31112},     {1500, 31112},  {31103, 31112}, {31113, 31112},
      {31112, 31104}, {31104, 31105}, {31110, 31111}, {31111, 31104},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.shown);
    list.SetHeaderButtonIcon(VX::Icon(row.shown, GetLibraryModule()));
    observer.SetNextWaitIcon(list);
    EXPECT_EQ(list.GetHeaderButtonIcon(), VX::Icon(row.next, GetLibraryModule()));
  }
}

TEST_F(EventLogObserverTest, TheDefaultRangeEndsNow) {
  // Nearly stops the clock, so the second that GetRange reads is still current when TIGetTime is
  // called below.
  QN::TestClock::SetScale(1e-6);
  int32_t from = -1;
  int32_t to = -1;
  EXPECT_TRUE(observer.GetRange(from, to));
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, static_cast<int32_t>(TIGetTime()));
  QN::TestClock::Reset();
  // The rest does nothing and asks for every row.
  observer.Refresh(PerformanceData());
  EXPECT_EQ(observer.GetNeededLineCount(), 0u);
}

}  // namespace
