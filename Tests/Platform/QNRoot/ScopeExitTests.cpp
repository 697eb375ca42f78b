#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>

#include <QN/ScopeExit.hpp>

namespace QN {
namespace {

// A copy would run the callable twice.
static_assert(!std::is_copy_constructible_v<ScopeExit<void (*)()>>);
static_assert(!std::is_copy_assignable_v<ScopeExit<void (*)()>>);

TEST(ScopeExitTest, RunsOnceWhenTheScopeEndsByEitherWayUnlessCancelled) {
  struct Case {
    const char* what;
    bool throws;
    bool cancel;
    int runs;
  };
  for (const Case& c : {Case{"return", false, false, 1}, Case{"exception", true, false, 1},
                        Case{"cancelled, return", false, true, 0}, Case{"cancelled, exception", true, true, 0}}) {
    SCOPED_TRACE(c.what);
    int runs = 0;
    try {
      ScopeExit guard([&runs] { ++runs; });
      if (c.cancel) guard.Cancel();
      EXPECT_EQ(runs, 0);
      if (c.throws) throw std::runtime_error("leaving the scope");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(runs, c.runs);
  }
}

TEST(ScopeExitTest, KeepsItsOwnCopyOfATemporaryCallable) {
  std::string seen;
  {
    // The std::function is gone at the end of this statement; a guard that only referred to it would call a
    // destroyed object when the scope ends
    // (AddressSanitizer reports the use after scope).
    ScopeExit guard(std::function<void()>([&seen, text = std::string(64, 'x')] { seen = text; }));
  }
  EXPECT_EQ(seen, std::string(64, 'x'));
}

}  // namespace
}  // namespace QN
