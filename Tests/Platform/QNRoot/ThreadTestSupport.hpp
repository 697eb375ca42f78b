#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include <QN/Clock.hpp>
#include <QN/MessageLoop.hpp>

namespace QN::Testing {

// Runs clock time 1000 times as fast as real time, so a 30000 ms period passes in about 30 ms, and leaves
// the clock and the message loop as it found them.
class FastClockTest : public ::testing::Test {
 protected:
  void SetUp() override { TestClock::SetScale(1000); }
  void TearDown() override {
    TestClock::Reset();
    MessageLoop::GetInstance().Reset();
  }
};

// Real time since construction.
class Stopwatch {
 public:
  std::chrono::milliseconds Elapsed() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
  }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace QN::Testing
