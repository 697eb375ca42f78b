/*
 * Checks how log lines are built and what reaches the log when something throws. Text comes from a
 * LogLine template, a printf-style call or an exception with its cause, and is read back from the
 * logger's record or from a scoped capture. The last test runs callables through RunLogged and
 * compares what was logged with a table.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <OVCTest/ScopedLogCapture.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>
#include <QN/RunLogged.hpp>

namespace QN {
namespace {

TEST(LogTest, PlaceholdersFillInOrderAndLinesAreRecorded) {
  static const LogLine kLine{"OVClient", LogLevel::Error, "Could not reach % on port % (%)"};
  // The record outlives a single test, so earlier lines must go before the count of two below can
  // hold.
  logger.ClearRecorded();
  logger.Write(kLine, UniString("srv1"), 5678, "timeout");
  DBPrintf("Exception occurred: %s; line: %d", "boom", 12);
  auto lines = logger.GetRecorded();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].source, "OVClient");
  EXPECT_EQ(lines[0].level, LogLevel::Error);
  EXPECT_EQ(lines[0].text, "Could not reach srv1 on port 5678 (timeout)");
  EXPECT_EQ(lines[1].level, LogLevel::Debug);
  EXPECT_EQ(lines[1].text, "Exception occurred: boom; line: 12");
}

TEST(LogTest, DebugChannelPrintsTheCauseChain) {
  OVCTest::ScopedLogCapture log;
  IOException cause("disk gone", "a.cpp", 3);
  GeneralException e(UniString("save failed"), cause, "b.cpp", 9);
  dbChannel.Print(e);
  auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 1u);
  // The outer exception comes first with its file and line; the cause follows with type and
  // message but without its own location, a.cpp:3.
  EXPECT_EQ(lines[0].text, "QN::GeneralException: save failed (b.cpp:9); caused by QN::IOException: disk gone");
}

TEST(LogTest, RunLoggedKeepsATasksExceptionInTheLog) {
  static const LogLine kFailed{"QNRoot", LogLevel::Error, "The task failed: %"};
  using detail::Interruption;
  struct Case {
    const char* name;
    std::function<void()> run;
    Interruption interruption;
    const char* logged;  // null: nothing
  } cases[] = {
      {"no exception", [] {}, Interruption::Quiet, nullptr},
      {"library exception", [] { QN_THROW(IOException, "disk gone"); }, Interruption::Quiet,
       "The task failed: disk gone"},
      {"standard exception", [] { throw std::runtime_error("bad state"); }, Interruption::Quiet,
       "The task failed: bad state"},
      {"quiet interruption", [] { QN_THROW(InterruptedException, "cancelled"); }, Interruption::Quiet, nullptr},
      {"logged interruption", [] { QN_THROW(InterruptedException, "cancelled"); }, Interruption::Logged,
       "The task failed: cancelled"},
      {"exception of another type", [] { throw 42; }, Interruption::Quiet,
       "The task failed: an exception of a type that carries no message"},
  };
  // Nothing may escape RunLogged, not even the thrown int. An interruption is silent or logged
  // depending on the third argument, while the other exceptions are logged under Quiet too.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh capture for each row keeps the previous row's line out of the count.
    OVCTest::ScopedLogCapture log;
    EXPECT_NO_THROW(detail::RunLogged(kFailed, c.run, c.interruption));
    auto lines = log.Lines();
    if (c.logged == nullptr) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Error);
    EXPECT_EQ(lines[0].text, c.logged);
  }
}

}  // namespace
}  // namespace QN
