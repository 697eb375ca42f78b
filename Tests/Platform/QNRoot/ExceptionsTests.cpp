/*
 * Checks what an exception carries (name, message, position, cause), that causes are kept by
 * copies, and that a failed allocation surfaces as an exception.
 */
#include <gtest/gtest.h>

#include <QN/Exceptions.hpp>
#include <QN/Memory.hpp>

namespace QN {
namespace {

QN_DECLARE_EXCEPTION(SampleException, GeneralException, "Sample::SampleException");

TEST(ExceptionsTest, HierarchyNamesAndSourcePosition) {
  try {
    // Caught below as IOException, which also shows that the handler of a base class receives it
    // with its own name intact.
    QN_THROW(DataIntegrityException, "Damaged record.");
  } catch (const IOException& e) {
    EXPECT_STREQ(e.GetName(), "QN::DataIntegrityException");
    EXPECT_EQ(e.GetMessage(), UniString("Damaged record."));
    EXPECT_STREQ(e.what(), "Damaged record.");
    EXPECT_NE(std::string(e.GetFile()).find("ExceptionsTests.cpp"), std::string::npos);
    EXPECT_GT(e.GetLine(), 0);
    EXPECT_FALSE(e.HasCause());
    EXPECT_STREQ(e.GetCause().GetName(), "QN::NoCauseException");
  }
  EXPECT_TRUE((std::is_base_of_v<IllegalArgumentException, NullReferenceException>));
  EXPECT_TRUE((std::is_base_of_v<RunTimeErrorException, OutOfMemoryException>));
}

TEST(ExceptionsTest, CauseChainOutlivesTheOriginalAndRethrowKeepsTheType) {
  std::unique_ptr<QNException> kept;
  {
    // Both exceptions die at the end of this block, so what is checked afterwards can come only
    // from the clone, including the cause's type and its id of -7003.
    SampleException inner("inner", __FILE__, __LINE__, -7003);
    IOException outer(UniString("outer"), inner, __FILE__, __LINE__);
    kept = outer.Clone();
  }
  ASSERT_TRUE(kept->HasCause());
  EXPECT_STREQ(kept->GetName(), "QN::IOException");
  EXPECT_STREQ(kept->GetCause().GetName(), "Sample::SampleException");
  EXPECT_EQ(kept->GetCause().GetID(), -7003);
  EXPECT_THROW(kept->GetCause().Rethrow(), SampleException);
}

TEST(ExceptionsTest, NoCauseGivenAsCauseMeansNone) {
  IOException outer(UniString("outer"), NoCauseException(), __FILE__, __LINE__);
  EXPECT_FALSE(outer.HasCause());
  // Feeds the exception its own placeholder for a missing cause, which must not turn into a real
  // one.
  outer.SetCause(outer.GetCause());
  EXPECT_FALSE(outer.HasCause());
}

TEST(ExceptionsTest, AllocatorFailureHookThrowsOutOfMemory) {
  // With 1, the first allocation succeeds and the second throws.
  Testing::FailAllocationsAfter(1);
  void* first = BMAllocatePtr(16);
  EXPECT_THROW(BMAllocatePtr(16), OutOfMemoryException);
  // Switches the failures off again; left on, they would hit the allocation below and later tests.
  Testing::FailAllocationsAfter(-1);
  void* later = BMAllocatePtr(16);
  BMKillPtr(first);
  BMKillPtr(later);
}

}  // namespace
}  // namespace QN
