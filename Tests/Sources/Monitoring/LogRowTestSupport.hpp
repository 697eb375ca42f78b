#pragma once

#include <gtest/gtest.h>

#include "Monitoring/LogDataLine.hpp"

namespace LogRowTest {

// Expects `read` to hold every value of `written` that its record keeps, and the texts derived from them (the
// row's id and its time in days aside).
inline void ExpectSameRecordedRow(const LogDataLine& read, const LogDataLine& written) {
  EXPECT_EQ(read.GetUser(), written.GetUser());
  EXPECT_EQ(read.GetLoginName(), written.GetLoginName());
  EXPECT_EQ(read.GetTime(), written.GetTime());
  EXPECT_EQ(read.GetTimeVal(), written.GetTimeVal());
  EXPECT_EQ(read.GetTimeString(), written.GetTimeString());
  EXPECT_EQ(read.GetDuration(), written.GetDuration());
  EXPECT_EQ(read.GetSize(), written.GetSize());
  EXPECT_EQ(read.GetSizeVal(), written.GetSizeVal());
  EXPECT_EQ(read.GetOperation(), written.GetOperation());
  EXPECT_EQ(read.GetOperationText(), written.GetOperationText());
  EXPECT_EQ(read.HasIcon(), written.HasIcon());
  EXPECT_EQ(read.GetProject(), written.GetProject());
  EXPECT_EQ(read.GetProjectId(), written.GetProjectId());
  EXPECT_EQ(read.GetComment(), written.GetComment());
  EXPECT_EQ(read.GetVersion(), written.GetVersion());
}

}  // namespace LogRowTest
