/*
 * Derives clock time, wall time and ticks from one process-wide State, so that they move together
 * when a test jumps or rescales the clock. Readings are worked out from an anchor pair: a real
 * steady time and the clock time that belonged to it. A change first moves the anchor to the
 * present, is applied under the mutex, and calls the jump listeners after unlocking. The TI
 * functions at the end convert between seconds since 1970 and local calendar fields.
 */
#include <QN/Clock.hpp>

#include <array>
#include <atomic>
#include <ctime>
#include <mutex>

#include <QN/Exceptions.hpp>

namespace QN {

namespace {

using RealClock = std::chrono::steady_clock;

int64_t RealSteadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(RealClock::now().time_since_epoch()).count();
}

int64_t RealWallMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Clock time = anchorClock + (realNow - anchorReal) * scale. Wall time keeps the offset between the real
// wall clock and the real steady clock taken at start, so it moves exactly with clock time.
struct State {
  std::mutex mutex;
  int64_t anchorRealNanos = RealSteadyNanos();
  double anchorClockNanos = static_cast<double>(anchorRealNanos);
  double scale = 1.0;
  const int64_t wallMinusSteadyMillis = RealWallMillis() - RealSteadyNanos() / 1000000;
  std::array<std::atomic<TestClock::JumpListener>, 8> listeners{};
};

State& GetState() {
  static State state;
  return state;
}

// The caller holds the mutex, since the anchors and the scale must belong together. At scale 10, 2
// real seconds after the anchor add 20 clock seconds.
double ClockNanosLocked(State& s) {
  return s.anchorClockNanos + static_cast<double>(RealSteadyNanos() - s.anchorRealNanos) * s.scale;
}

// Must run before the scale changes, so that time already passed is counted at the old scale. The
// clock anchor is set first because its formula still needs the old real anchor.
void Reanchor(State& s) {
  s.anchorClockNanos = ClockNanosLocked(s);
  s.anchorRealNanos = RealSteadyNanos();
}

void NotifyJump(State& s) {
  for (auto& slot : s.listeners) {
    if (auto listener = slot.load(std::memory_order_acquire)) listener();
  }
}

}  // namespace

int64_t Clock::SteadyMillis() {
  State& s = GetState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return static_cast<int64_t>(ClockNanosLocked(s) / 1e6);
}

int64_t Clock::WallMillis() { return SteadyMillis() + GetState().wallMinusSteadyMillis; }

double Clock::GetScale() {
  State& s = GetState();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.scale;
}

std::chrono::nanoseconds Clock::ToRealDuration(int64_t clockMillis) {
  if (clockMillis <= 0) return std::chrono::nanoseconds(0);
  // At scale 10, 500 ms of clock time last 50 ms of real time.
  return std::chrono::nanoseconds(static_cast<int64_t>(static_cast<double>(clockMillis) * 1e6 / GetScale()));
}

void TestClock::Advance(int64_t millis) {
  if (millis < 0) QN_THROW(IllegalArgumentException, "The clock only moves forward.");
  State& s = GetState();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    Reanchor(s);
    s.anchorClockNanos += static_cast<double>(millis) * 1e6;
  }
  // Runs after the lock is released: std::mutex is not recursive, so a listener that reads the
  // clock would otherwise block on it.
  NotifyJump(s);
}

void TestClock::SetScale(double clockPerReal) {
  // Written as a negation so that NaN is refused too.
  if (!(clockPerReal > 0)) QN_THROW(IllegalArgumentException, "The clock scale must be positive.");
  State& s = GetState();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    Reanchor(s);
    s.scale = clockPerReal;
  }
  NotifyJump(s);
}

void TestClock::Reset() { SetScale(1.0); }

void TestClock::AddJumpListener(JumpListener listener) {
  for (auto& slot : GetState().listeners) {
    JumpListener empty = nullptr;
    // Claims an empty slot atomically, so two threads cannot take the same one; a listener added
    // twice is called twice.
    if (slot.compare_exchange_strong(empty, listener)) return;
  }
  QN_THROW(IllegalArgumentException, "Too many clock listeners.");
}

uint64_t ClockManager::GetCurrentTicks() const { return static_cast<uint64_t>(Clock::SteadyMillis()); }

const ClockManager clockManager;

int64_t System::GetCurrentTimeMillis() { return Clock::WallMillis(); }

}  // namespace QN

int64_t TIGetTime() { return QN::Clock::WallMillis() / 1000; }

TITimeRecord TIGetTimeRecord(int64_t time) {
  std::time_t t = static_cast<std::time_t>(time);
  std::tm parts{};
  localtime_r(&t, &parts);
  TITimeRecord record;
  record.year = parts.tm_year + 1900;
  record.month = parts.tm_mon + 1;
  record.day = parts.tm_mday;
  record.hour = parts.tm_hour;
  record.minute = parts.tm_min;
  record.second = parts.tm_sec;
  record.dayOfWeek = parts.tm_wday;
  return record;
}

int64_t TIGetGSTime(const TITimeRecord& record) {
  std::tm parts{};
  parts.tm_year = record.year - 1900;
  parts.tm_mon = record.month - 1;
  parts.tm_mday = record.day;
  parts.tm_hour = record.hour;
  parts.tm_min = record.minute;
  parts.tm_sec = record.second;
  // A negative value lets mktime work out whether daylight saving time applies at that local time.
  parts.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&parts));
}

QN::UniString TIGetTimeString(int64_t time, int32_t /*format*/, uint32_t flags) {
  TITimeRecord r = TIGetTimeRecord(time);
  QN::UniString text = QN::UniString::Printf("%04d-%02d-%02d %02d:%02d", r.year, r.month, r.day, r.hour, r.minute);
  if ((flags & TITimeWithSeconds) != 0) text += QN::UniString::Printf(":%02d", r.second);
  return text;
}
