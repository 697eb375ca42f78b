/*
 * Starts small system programs and checks their exit codes, their arguments and the failures of a
 * start. The launch hook and the test clock are static state, so the fixture resets both after
 * each test.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <vector>

#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Process.hpp>

namespace QN {
namespace {

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { TestClock::SetScale(100); }
  void TearDown() override {
    // A hook left in place would keep later tests from starting real programs.
    Process::SetLaunchHook({});
    TestClock::Reset();
  }
};

TEST_F(ProcessTest, ExitCodesComeBack) {
  EXPECT_EQ(Process::Create("/bin/true", {}).WaitFor(), 0);
  Process failing = Process::Create("/bin/false", {});
  EXPECT_GT(failing.GetId(), 0);
  EXPECT_EQ(failing.WaitFor(), 1);
  // The system hands out an exit status once, so the second wait must answer from the remembered
  // code.
  EXPECT_EQ(failing.WaitFor(), 1);
}

TEST_F(ProcessTest, ArgumentsReachTheProgramAsTheyAreWithoutAShell) {
  // test(1) compares its arguments: it answers 0 only when both arrive whole and unexpanded.
  const UniString tricky = "a b; exit 3 $(false) *";
  EXPECT_EQ(Process::Create("/usr/bin/test", {tricky, "=", tricky}).WaitFor(), 0);
  EXPECT_EQ(Process::Create("/usr/bin/test", {"a", "=", "b"}).WaitFor(), 1);
}

TEST_F(ProcessTest, AProgramEndedByASignalReportsIt) {
  Process sleeper = Process::Create("/bin/sleep", {"60"});
  kill(sleeper.GetId(), SIGKILL);
  // SIGKILL is 9 on Linux, so the result is 137, as a shell would report it.
  EXPECT_EQ(sleeper.WaitFor(), 128 + SIGKILL);
}

TEST_F(ProcessTest, AMissingProgramCannotBeStarted) {
  EXPECT_THROW(Process::Create("/nonexistent/Configurator", {"-startall"}), IOException);
  EXPECT_THROW(Process::Create("true", {}), IOException);  // no search on PATH
}

TEST_F(ProcessTest, TheLaunchHookRecordsInsteadOfStarting) {
  std::vector<std::pair<UniString, Array<UniString>>> launches;
  Process::SetLaunchHook([&](const UniString& program, const Array<UniString>& arguments) {
    launches.emplace_back(program, arguments);
    // The hook's result stands in for the exit code; the id stays 0 because nothing runs.
    return 7;
  });
  Process recorded = Process::Create("/opt/server/Hoistly.exe", {"/opt/server/Configurator.exe", "-startall"});
  EXPECT_EQ(recorded.GetId(), 0);
  EXPECT_EQ(recorded.WaitFor(), 7);
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].first, UniString("/opt/server/Hoistly.exe"));
  EXPECT_EQ(launches[0].second, (Array<UniString>{"/opt/server/Configurator.exe", "-startall"}));
}

}  // namespace
}  // namespace QN
