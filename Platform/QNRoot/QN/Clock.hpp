#pragma once

#include <chrono>
#include <cstdint>

#include <QN/UniString.hpp>

namespace QN {

// The process-wide clock every time value, tick count, sleep and timed wait goes through. In production it
// is real time. Tests move it forward (TestClock::Advance) or run it faster than real time
// (TestClock::SetScale), so that periods of many seconds pass in milliseconds of real time; wall time,
// ticks and millis all move together.
//
// Thread rules: every function is thread-safe.
class Clock {
 public:
  // Monotonic milliseconds since an arbitrary start.
  static int64_t SteadyMillis();
  // Milliseconds since 1970-01-01 UTC.
  static int64_t WallMillis();
  // How much clock time passes per unit of real time (1 in production).
  static double GetScale();
  // The real time in which `clockMillis` of clock time pass at the current scale (never negative).
  static std::chrono::nanoseconds ToRealDuration(int64_t clockMillis);
};

// Test control of the process-wide clock.
class TestClock {
 public:
  using JumpListener = void (*)();

  // Moves every clock reading forward by `millis` at once. REQUIRES: millis >= 0.
  static void Advance(int64_t millis);
  // From now on clock time runs `clockPerReal` times as fast as real time. REQUIRES: clockPerReal > 0.
  static void SetScale(double clockPerReal);
  // Back to real time at scale 1 (readings stay monotonic: the offset gathered so far is kept).
  static void Reset();
  // Called after every jump; the threads library wakes its sleepers with it. At most 8 listeners.
  static void AddJumpListener(JumpListener listener);
};

// The tick clock of the base library: ticks of clock time and their rate.
class ClockManager {
 public:
  uint64_t GetCurrentTicks() const;
  uint64_t GetTicksPerSecond() const { return 1000; }
};
extern const ClockManager clockManager;

namespace System {
// Milliseconds since 1970 (clock time).
int64_t GetCurrentTimeMillis();
}  // namespace System

}  // namespace QN

// Seconds since 1970-01-01 UTC (clock time).
int64_t TIGetTime();

// A broken-down local time.
struct TITimeRecord {
  int32_t year = 1970;
  int32_t month = 1;  // 1..12
  int32_t day = 1;    // 1..31
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t millisecond = 0;
  int32_t dayOfWeek = 4;  // 0 = Sunday
};

// Flag of TIGetTimeString: include the seconds.
inline constexpr uint32_t TITimeWithSeconds = 16;

// The local time `time` (seconds since 1970) as text. Format 0 is the short date and time
// "YYYY-MM-DD HH:MM"; the flag TITimeWithSeconds appends ":SS".
QN::UniString TIGetTimeString(int64_t time, int32_t format = 0, uint32_t flags = 0);
TITimeRecord TIGetTimeRecord(int64_t time);
// The inverse of TIGetTimeRecord (the day of the week is ignored).
int64_t TIGetGSTime(const TITimeRecord& record);
