/*
 * Checks the helper that takes a path from a file exception and those that show alerts from the
 * library's resources. The fixture registers a library module and a host module and keeps the
 * host's active, so an alert has to switch modules to find its text. The tests then look at the
 * active module while the alert is up, after it returns and after it throws.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include <IO/Location.hpp>
#include <OVCTest/DialogTest.hpp>
#include <QN/MessageLoop.hpp>
#include <QN/RunnableTask.hpp>
#include <RS/ResourceManager.hpp>
#include <VX/Testing/Driver.hpp>

#include "Base/FileException.hpp"
#include "Base/UIUtilities.hpp"

namespace OVC::Inner {
namespace {

using namespace Orvane::Server::ManagementTool::Core;

TEST(GetFileExceptionPathTest, GivesThePathOfTheFileOrNothing) {
  EXPECT_EQ(GetFileExceptionPath(FileOpenningError(IO::LocationFromPath("/data/Cache 1/CacheInfo.xml"))).ToUtf8(),
            "/data/Cache 1/CacheInfo.xml");
  EXPECT_TRUE(GetFileExceptionPath(ErrorReadingFile()).IsEmpty());
}

// The library's alerts are read from the library's module while the host has its own module active.
class LibResAlertTest : public OVCTest::DialogTest {
 protected:
  void SetUp() override {
    OVCTest::DialogTest::SetUp();
    library = RSAddModule(RSModuleDescription{});
    host = RSAddModule(RSModuleDescription{});
    SetLibResModule(library);
    // The module active before is kept so that TearDown can put it back.
    before = RSSetActiveModule(host);
    resources = std::make_unique<OVCTest::TextResources>(R"(
alert 32006 error
  title "Cache File Opening Error"
  message "Error while opening the file: %s"
  button 1 "OK"
alert 32013 warning
  title "Warning!"
  message "Cannot connect to Server."
  button 1 "Try again"
  button 2 "Cancel"
)",
                                                         library);
  }
  // The resources were added to the library's module, so they go first; the modules are removed
  // once neither is active or set as the library's.
  void TearDown() override {
    resources.reset();
    RSSetActiveModule(before);
    SetLibResModule(0);
    RSRemoveModule(host);
    RSRemoveModule(library);
    OVCTest::DialogTest::TearDown();
  }
  // The module that is active while the next alert is up (an alert runs what was posted to the thread).
  void WatchActiveModuleDuringAlert() {
    QN::MessageLoop::GetInstance().Post(
        QN::RunnableTask::FromFunction([this] { activeDuringAlert = RSGetActiveModule(); }));
  }

  int64_t library = 0;
  int64_t host = 0;
  int64_t before = 0;
  int64_t activeDuringAlert = 0;
  std::unique_ptr<OVCTest::TextResources> resources;
};

TEST_F(LibResAlertTest, AnAlertComesFromTheLibraryAndLeavesTheHostsModuleActive) {
  // The driver answers with button 2, and the alert helper must return that number.
  VX::Testing::ExpectAlert(32013, 2);
  WatchActiveModuleDuringAlert();
  EXPECT_EQ(LibResAlert(32013), 2);
  EXPECT_EQ(activeDuringAlert, library);
  EXPECT_EQ(RSGetActiveModule(), host);

  VX::Testing::ExpectAlert(32006, 1);
  // The first parameter replaces %s in the message; the three others are not needed and are null.
  EXPECT_EQ(LibResAlertParam(32006, "/data/OVDataOptions.xml", nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(VX::Testing::GetAlerts().back().message.ToUtf8(), "Error while opening the file: /data/OVDataOptions.xml");
  EXPECT_EQ(RSGetActiveModule(), host);
}

TEST_F(LibResAlertTest, TheHostsModuleIsActiveAgainWhenTheAlertThrows) {
  // An unexpected alert now throws from inside the alert call, which tests that the host's module
  // comes back during unwinding as well.
  VX::Testing::SetFailureHandler([](const std::string& failure) { throw std::runtime_error(failure); });
  EXPECT_THROW(LibResAlert(32013), std::runtime_error);  // nobody expected it
  EXPECT_EQ(RSGetActiveModule(), host);
  EXPECT_THROW(LibResAlertParam(32006, "x", nullptr, nullptr, nullptr), std::runtime_error);
  EXPECT_EQ(RSGetActiveModule(), host);
  // From here on an unexpected alert is recorded as a test failure instead of thrown.
  VX::Testing::SetFailureHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
}

}  // namespace
}  // namespace OVC::Inner
