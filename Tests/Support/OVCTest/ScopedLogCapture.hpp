#pragma once

#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <QN/Log.hpp>

namespace OVCTest {

// The lines QN::logger records while this object lives. Construction empties the logger's record, which
// loses no other test's lines: tests run one at a time (CTest gives each a process of its own). Contains and
// NoneContains answer as assertion results that print the lines in question when they fail, so that
//
//   OVCTest::ScopedLogCapture log;
//   info.SaveOrvaneInfo();
//   EXPECT_TRUE(log.NoneContains("pw-anna"));
//
// shows the line that gave the password away.
//
// Thread rules: bound to one thread. The code under test may log from any thread.
// REQUIRES: no other capture lives at the same time.
class ScopedLogCapture {
 public:
  ScopedLogCapture();
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

  // The lines logged since construction, oldest first (the newest of them, as many as the logger keeps).
  std::vector<QN::LoggedLine> Lines() const;
  // Success when the text of some captured line contains `text`.
  ::testing::AssertionResult Contains(std::string_view text) const;
  // Success when the text of no captured line contains `secret` (UTF-8).
  ::testing::AssertionResult NoneContains(std::string_view secret) const;
};

}  // namespace OVCTest
