/*
 * Checks that changing a button's text from a second thread ends the process in debug builds; with
 * NDEBUG defined the test is left out.
 */
#include <thread>

#include <gtest/gtest.h>

#include <OVCTest/DialogTest.hpp>
#include <VX/Button.hpp>
#include <VX/ModalDialog.hpp>

namespace {

#ifndef NDEBUG
TEST(UIThreadDeathTest, CallFromAnotherThreadAbortsInDebugBuilds) {
  OVCTest::TextResources resources("dialog 1 modal\n  size 100 100\n  item 1 button 0 0 10 10 \"OK\"");
  VX::ModalDialog dialog(resources.GetModule(), 1);
  VX::Button ok(dialog, 1);
  // The statement runs in a child process, so the test program itself survives the abort.
  EXPECT_DEATH(
      {
        std::thread worker([&ok] { ok.SetText("Changed"); });
        worker.join();
      },
      "outside the user-interface thread");
}
#endif

}  // namespace
