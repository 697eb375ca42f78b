/*
 * Checks when two SharedText objects hold the same text object, by comparing the addresses of what
 * Get returns, and when they merely hold equal texts. Copying and moving keep the address;
 * building from an equal string does not.
 */
#include <gtest/gtest.h>

#include <utility>

#include <QN/UniString.hpp>

#include "Monitoring/SharedText.hpp"

namespace {

TEST(SharedTextTest, CopiesShareTheTextAndEqualTextsMadeApartDoNot) {
  const SharedText text(QN::UniString("Tower Caf\u00e9"));
  SharedText copy = text;
  EXPECT_EQ(&copy.Get(), &text.Get());
  EXPECT_EQ(copy.Get(), QN::UniString("Tower Caf\u00e9"));

  const SharedText apart(QN::UniString("Tower Caf\u00e9"));
  EXPECT_NE(&apart.Get(), &text.Get());
  EXPECT_EQ(apart.Get(), text.Get());

  // The copy outlives the original's other holders: the text stays while one holds it.
  SharedText moved = std::move(copy);
  EXPECT_TRUE(copy.IsEmpty());  // NOLINT(bugprone-use-after-move): a moved SharedText is empty
  EXPECT_EQ(&moved.Get(), &text.Get());
  moved = apart;
  EXPECT_EQ(&moved.Get(), &apart.Get());
  // Assigning an object to itself must leave its text readable.
  moved = moved;
  EXPECT_EQ(moved.Get(), QN::UniString("Tower Caf\u00e9"));
}

TEST(SharedTextTest, AnEmptyTextHoldsNothingAndReadsEmpty) {
  // Built from nothing or from an empty string, the result must be the same.
  for (const SharedText& empty : {SharedText(), SharedText(QN::UniString()), SharedText(QN::UniString(""))}) {
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.Get(), QN::UniString());
  }
  EXPECT_FALSE(SharedText(QN::UniString("x")).IsEmpty());
}

}  // namespace
