/*
 * Checks a column predicate as a strict ordering: case is ignored, texts equal but for case
 * compare false both ways, and a column beyond the row's texts orders nothing.
 */
#include <gtest/gtest.h>

#include "Base/DefaultSortPredicatum.hpp"

namespace {

OVC::Inner::SortPredicatum::ListBoxItemStruct Row(const QN::UniString& first, const QN::UniString& second) {
  OVC::Inner::SortPredicatum::ListBoxItemStruct row;
  row.texts.Push(first);
  row.texts.Push(second);
  return row;
}

TEST(DefaultSortPredicatumTest, OrdersOneColumnWithoutRegardToCase) {
  // Columns count from 1: "annex" against "Bridge" decides here, while the second texts "z" and
  // "a" would give the opposite answer.
  DefaultSortPredicatum byName(1);
  EXPECT_TRUE(byName(Row("annex", "z"), Row("Bridge", "a")));
  EXPECT_FALSE(byName(Row("Bridge", "a"), Row("annex", "z")));
  EXPECT_FALSE(byName(Row("Tower", "1"), Row("tOWER", "2")));
  EXPECT_FALSE(byName(Row("tOWER", "2"), Row("Tower", "1")));
  byName.SetDescending(true);
  EXPECT_FALSE(byName(Row("annex", "z"), Row("Bridge", "a")));
  EXPECT_TRUE(byName(Row("Bridge", "a"), Row("annex", "z")));
  EXPECT_FALSE(byName(Row("Tower", "1"), Row("tOWER", "2")));

  DefaultSortPredicatum beyondTheFields(5);
  EXPECT_FALSE(beyondTheFields(Row("a", "b"), Row("c", "d")));
}

}  // namespace
