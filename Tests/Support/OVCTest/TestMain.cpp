#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include <QN/Clock.hpp>
#include <VX/Testing/Driver.hpp>

namespace {

// Clock time runs as real time again after every test: a scale a test set (slowed or quickened) is never
// carried into the tests after it when a program runs whole.
class ClockReset : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override { QN::TestClock::Reset(); }
};

}  // namespace

// Every test program runs in UTC so that time texts are the same on every machine.
int main(int argc, char** argv) {
  setenv("TZ", "UTC", 1);
  tzset();
  // A death test runs its statement in a new process. The library's threads make forking the running
  // process unsafe, so the test program is started again for it (a command-line flag may still choose).
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testing::InitGoogleTest(&argc, argv);
  // What the headless dialogs' driver finds wrong (an unscripted dialog, an unexpected alert, a stuck modal
  // loop) fails the running test.
  VX::Testing::SetDefaultFailureHandler([](const std::string& failure) { ADD_FAILURE() << failure; });
  testing::UnitTest::GetInstance()->listeners().Append(new ClockReset);
  return RUN_ALL_TESTS();
}
