/*
 * Tests the small helpers around a server connection: version numbers, ports and addresses, tasks
 * run at scope end, an exception without content, and disposing of XML channels. The scope-end
 * tests count runs in captured variables and use inner braces to end the guards' lives, so the
 * counts are read after the destructors have run. The channel test joins two helpers: it hands a
 * dispose task to a guard and copies the guard, so one channel meets two runs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include <JXUtil/XMLChannels.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/Log.hpp>
#include <QN/RunnableTask.hpp>

#include "ManagementCore/DisposeXMLChannelTask.hpp"
#include "ManagementCore/FinallyException.hpp"
#include "ManagementCore/ManagementAddress.hpp"
#include "ManagementCore/RunAtScopeEnd.hpp"
#include "ManagementCore/ServerVersion.hpp"

namespace Orvane::Server::ManagementTool::Core {
namespace {

// The result is major * 100 plus the last digit of minor * 10. So 17.12 gives 1700 + 20 = 1720,
// the same as 17.2, and 26.10 gives 2600: minor numbers above 9 can't be told apart.
TEST(ServerVersionTest, ConfiguratorFormatKeepsTheLastDigitOfTheMinorNumber) {
  struct Case {
    unsigned major, minor, expected;
  };
  for (const Case& c : {Case{17, 2, 1720}, Case{17, 12, 1720}, Case{13, 0, 1300}, Case{0, 9, 90}, Case{26, 10, 2600}}) {
    EXPECT_EQ(GetServerVersionInConfiguratorFormat(c.major, c.minor), c.expected) << c.major << "." << c.minor;
  }
}

TEST(ServerVersionTest, XMLFormatSplitsTheConfiguratorNumber) {
  struct Case {
    unsigned version, major, minor;
  };
  // The units digit is dropped: 1725 gives 17, and the remaining 25 gives 2.
  for (const Case& c : {Case{1720, 17, 2}, Case{1300, 13, 0}, Case{1725, 17, 2}, Case{99, 0, 9}, Case{0, 0, 0}}) {
    // No case expects 1234, so an output left unwritten fails the comparison, even where zero is
    // expected.
    unsigned major = 1234;
    unsigned minor = 1234;
    GetServerVersionInXMLFormat(c.version, major, minor);
    EXPECT_EQ(major, c.major) << c.version;
    EXPECT_EQ(minor, c.minor) << c.version;
  }
}

TEST(ManagementAddressTest, EveryPortFormGivesTheSameText) {
  // 50000 doesn't fit in int16_t and is held as -15536; the address must still show 50000.
  const int16_t signedPort = static_cast<int16_t>(50000 - 65536);
  EXPECT_EQ(PortValue(signedPort), 50000);
  EXPECT_EQ(PortValue(static_cast<uint16_t>(50000)), 50000);
  EXPECT_EQ(SignedPortValue(50000), signedPort);
  EXPECT_EQ(MakeManagementUrl("srv.example", PortValue(signedPort)).ToUtf8(), "http://srv.example:50000/root/orvanev2");
  EXPECT_EQ(MakeManagementUrl("10.0.0.5", 22001).ToUtf8(), "http://10.0.0.5:22001/root/orvanev2");
}

TEST(RunAtScopeEndTest, RunsItsTaskOncePerCopyAndNothingWhenEmpty) {
  int runs = 0;
  {
    RunAtScopeEnd empty;
    RunAtScopeEnd end;
    end.SetEndTask(QN::RunnableTask::FromFunction([&] { ++runs; }));
    RunAtScopeEnd copy(end);
    EXPECT_EQ(runs, 0);
  }
  EXPECT_EQ(runs, 2);
}

TEST(RunAtScopeEndTest, ReplacingTheTaskRunsOnlyTheLastOne) {
  int first = 0;
  int second = 0;
  {
    RunAtScopeEnd end;
    end.SetEndTask(QN::RunnableTask::FromFunction([&] { ++first; }));
    end.SetEndTask(QN::RunnableTask::FromFunction([&] { ++second; }));
  }
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST(RunAtScopeEndTest, AFailingTaskNeverLeavesTheDestructor) {
  QN::logger.ClearRecorded();
  {
    RunAtScopeEnd end;
    // Destructors are noexcept by default, so an exception leaving this one would end the process.
    end.SetEndTask(QN::RunnableTask::FromFunction([] { QN_THROW(QN::IOException, "close failed"); }));
  }
  {
    RunAtScopeEnd end;
    end.SetEndTask(QN::RunnableTask::FromFunction([] { throw std::runtime_error("not ours"); }));
  }
  EXPECT_EQ(QN::logger.GetRecorded().size(), 2u);
}

TEST(FinallyExceptionTest, CarriesNothing) {
  try {
    throw FinallyException();
  } catch (const QN::QNException& e) {
    EXPECT_FALSE(e.HasMessage());
    EXPECT_EQ(e.GetLine(), 0);
    EXPECT_EQ(e.GetID(), 0);
    EXPECT_FALSE(e.HasCause());
    EXPECT_STREQ(e.GetName(), "Orvane::Server::ManagementTool::Core::FinallyException");
  }
}

TEST(DisposeXMLChannelTaskTest, DisposesOfTheChannelOnceWhateverRunsIt) {
  OVCTest::TempFolder temp;
  const IO::Location file = IO::LocationFromPath(QN::UniString((temp.Path() / "end.xml").string()));
  QN::XMLOChannel* channel = JXUtil::CreateXMLOChannel(0, file, "\t", false, false, 0xFFFFFFFFu, nullptr, false);
  ASSERT_NE(channel, nullptr);
  {
    RunAtScopeEnd end;
    end.SetEndTask(QN::RunnableTask(new DisposeXMLOChannelTask(channel)));
    RunAtScopeEnd copy(end);  // both run the task: the channel must go once (ASan tells)
  }
  // A task without a channel must still be able to run.
  DisposeXMLIChannelTask nothing(nullptr);
  nothing.Run();
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::Core
