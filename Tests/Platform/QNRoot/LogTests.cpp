#include <gtest/gtest.h>

#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>

namespace QN {
namespace {

TEST(LogTest, PlaceholdersFillInOrderAndLinesAreRecorded) {
  static const LogLine kLine{"OVClient", LogLevel::Error, "Could not reach % on port % (%)"};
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
  logger.ClearRecorded();
  IOException cause("disk gone", "a.cpp", 3);
  GeneralException e(UniString("save failed"), cause, "b.cpp", 9);
  dbChannel.Print(e);
  auto lines = logger.GetRecorded();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "QN::GeneralException: save failed (b.cpp:9); caused by QN::IOException: disk gone");
}

}  // namespace
}  // namespace QN
