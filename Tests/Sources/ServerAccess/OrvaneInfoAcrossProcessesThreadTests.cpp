/*
 * Checks that cancelling a thread whose save is blocked on the settings lock makes the save
 * return, with the file unchanged and no alert. The test holds the lock throughout, so the save
 * can never get it.
 */
#include <atomic>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QN/Thread.hpp>
#include <VX/Testing/Driver.hpp>

#include "OrvaneInfoTestSupport.hpp"
#include "ServerAccess/OrvaneInfo.hpp"

namespace {

using Orvane::Server::ManagementTool::GUI::OrvaneInfo;
using OVCTest::ReadFileText;

class OrvaneInfoAcrossProcessesTest : public SettingsTest::OrvaneInfoTest {};

TEST_F(OrvaneInfoAcrossProcessesTest, AnInterruptedWaitForTheLockWritesNothingAndShowsNoAlert) {
  const std::string saved = SaveOneUser();
  HoldSettingsLock();
  std::atomic<bool> saving{false};
  std::atomic<bool> returned{false};
  QN::Thread saver(QN::RunnableTask::FromFunction([&] {
    OrvaneInfo info;
    info.AddUser("bert", "b", "srv");
    // Set before the save starts, so the cancel may arrive before the wait has begun as well as
    // during it.
    saving = true;
    info.SaveOrvaneInfo();  // waits for the lock until interrupted
    returned = true;
  }));
  saver.Start();
  while (!saving) std::this_thread::yield();
  saver.Cancel();
  saver.Join(false);
  EXPECT_TRUE(returned);
  EXPECT_EQ(ReadFileText(SettingsFile()), saved);
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
}

}  // namespace
