/*
 * Exercises the counting, casts and error paths of a reference type. The test objects add one to a
 * caller's int when destroyed, so a test can read the number of deletions once the last reference
 * is gone.
 */
#include <gtest/gtest.h>

#include <QN/Exceptions.hpp>
#include <QN/Ref.hpp>

namespace QN {
namespace {

struct Base {
  explicit Base(int* deaths) : deaths(deaths) {}
  virtual ~Base() { ++*deaths; }
  int* deaths;
};
struct Derived : Base {
  using Base::Base;
};
struct Other : Base {
  using Base::Base;
};

TEST(RefTest, CountsSharesAndDeletesOnce) {
  int deaths = 0;
  {
    Ref<Base> a(new Derived(&deaths));
    EXPECT_EQ(a.GetRefCount(), 1u);
    Ref<Base> b = a;
    EXPECT_EQ(a.GetRefCount(), 2u);
    // The cast result joins the same count instead of starting a second owner, so three references
    // exist here and clearing b leaves two.
    Ref<Derived> d = b.Cast<Derived>();
    EXPECT_EQ(a.GetRefCount(), 3u);
    EXPECT_TRUE(a == d);
    b.Clear();
    EXPECT_EQ(a.GetRefCount(), 2u);
  }
  EXPECT_EQ(deaths, 1);
}

TEST(RefTest, EmptyReferenceAndBadCastThrow) {
  int deaths = 0;
  Ref<Base> empty;
  EXPECT_EQ(empty.GetRefCount(), 0u);
  try {
    empty->deaths = nullptr;
    FAIL() << "using an empty reference must throw";
  } catch (const NullReferenceException& e) {
    EXPECT_EQ(e.GetMessage(), UniString("Null reference."));
  }
  Ref<Base> base(new Other(&deaths));
  try {
    // Other and Derived are siblings under Base, so this cast must throw, where TryCast below
    // gives a null reference.
    base.Cast<Derived>();
    FAIL() << "a cast to the wrong class must throw";
  } catch (const ClassCastException& e) {
    EXPECT_EQ(e.GetMessage(), UniString("Bad cast."));
  }
  EXPECT_TRUE(base.TryCast<Derived>().IsNull());
  EXPECT_TRUE(empty.Cast<Derived>().IsNull()) << "casting nothing gives nothing";
}

}  // namespace
}  // namespace QN
