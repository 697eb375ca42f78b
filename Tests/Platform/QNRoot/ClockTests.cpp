/*
 * Checks that test code can move the clocks forward and shorten waits without real sleeping, and
 * that times turn into UTC texts and records. TestClock's settings are shared by the whole process
 * and last beyond the call that made them.
 */
#include <gtest/gtest.h>

#include <chrono>

#include <QN/Clock.hpp>

namespace QN {
namespace {

TEST(ClockTest, AdvanceMovesEveryReadingTogetherWithoutSleeping) {
  const auto realStart = std::chrono::steady_clock::now();
  const int64_t steady = Clock::SteadyMillis();
  const int64_t wall = System::GetCurrentTimeMillis();
  const int64_t seconds = TIGetTime();
  const uint64_t ticks = clockManager.GetCurrentTicks();

  // Real time passes too, so the readings below have lower bounds: 30000 ms is at least 30 whole
  // seconds.
  TestClock::Advance(30000);

  EXPECT_GE(Clock::SteadyMillis() - steady, 30000);
  EXPECT_GE(System::GetCurrentTimeMillis() - wall, 30000);
  EXPECT_GE(TIGetTime() - seconds, 30);
  EXPECT_GE(clockManager.GetCurrentTicks() - ticks, 30u * clockManager.GetTicksPerSecond());
  EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(5));
}

TEST(ClockTest, ScaleShortensRealWaits) {
  TestClock::SetScale(1000);
  EXPECT_EQ(Clock::ToRealDuration(30000), std::chrono::milliseconds(30));
  // The scale would otherwise carry over into later tests; the checks above are EXPECTs, so a
  // failure still gets here.
  TestClock::Reset();
  EXPECT_EQ(Clock::ToRealDuration(30000), std::chrono::milliseconds(30000));
  EXPECT_EQ(Clock::ToRealDuration(-5), std::chrono::nanoseconds(0));
}

TEST(ClockTest, TimeTextsAndRecordsInUtc) {
  // 2026-12-14 08:55:42 UTC
  const int64_t t = 1797238542;
  EXPECT_EQ(TIGetTimeString(t, 0).ToUtf8(), "2026-12-14 08:55");
  EXPECT_EQ(TIGetTimeString(t, 0, TITimeWithSeconds).ToUtf8(), "2026-12-14 08:55:42");
  TITimeRecord r = TIGetTimeRecord(t);
  EXPECT_EQ(r.year, 2026);
  EXPECT_EQ(r.month, 12);
  EXPECT_EQ(r.hour, 8);
  EXPECT_EQ(TIGetGSTime(r), t);
}

}  // namespace
}  // namespace QN
