/*
 * Checks how a thread checker binds to a thread, lets go, is copied and aborts, using worker
 * threads that are joined before the test goes on. NDEBUG decides which tests are compiled:
 * without it the binding rules and the aborts are tested, and with it the checker must take no
 * room and accept a call from another thread.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

#include <QN/ThreadChecker.hpp>

namespace QN {
namespace {

// Runs `action` on a new thread and waits for it.
void OnAnotherThread(const std::function<void()>& action) {
  std::thread worker(action);
  worker.join();
}

#ifndef NDEBUG

// Asking also binds an unbound checker, so call this only once the checker has an owner; otherwise
// the worker would become the owner and the answer would be true.
bool CalledOnBoundThreadFromAnotherThread(const ThreadChecker& checker) {
  bool bound = true;
  OnAnotherThread([&] { bound = checker.CalledOnBoundThread(); });
  return bound;
}

TEST(ThreadCheckerTest, TheFirstThreadToCheckOwnsItNotTheOneThatMadeIt) {
  std::unique_ptr<ThreadChecker> checker;
  OnAnotherThread([&] { checker = std::make_unique<ThreadChecker>(); });
  EXPECT_TRUE(checker->CalledOnBoundThread());
  EXPECT_TRUE(checker->CalledOnBoundThread()) << "the bound thread passes every time";
  EXPECT_FALSE(CalledOnBoundThreadFromAnotherThread(*checker));
  EXPECT_TRUE(checker->CalledOnBoundThread()) << "a refused thread does not take the checker over";
}

TEST(ThreadCheckerTest, DetachingLetsTheNextThreadToCheckTakeItOver) {
  ThreadChecker checker;
  ASSERT_TRUE(checker.CalledOnBoundThread());
  checker.DetachFromThread();
  OnAnotherThread([&] {
    EXPECT_TRUE(checker.CalledOnBoundThread());
    EXPECT_TRUE(checker.CalledOnBoundThread());
  });
  EXPECT_FALSE(checker.CalledOnBoundThread()) << "the thread that detached it is now another thread";
}

TEST(ThreadCheckerTest, ACopyStartsUnboundAndAnAssignmentKeepsTheBinding) {
  ThreadChecker original;
  ASSERT_TRUE(original.CalledOnBoundThread());
  ThreadChecker copy(original);
  ThreadChecker assigned;
  // The original is bound to the main thread, yet its copy accepts the worker, so copying carries
  // no owner over.
  OnAnotherThread([&] {
    EXPECT_TRUE(copy.CalledOnBoundThread());
    EXPECT_TRUE(assigned.CalledOnBoundThread());
  });
  // Had the assignment copied the binding, the main thread would pass the check on assigned below.
  assigned = original;
  EXPECT_FALSE(copy.CalledOnBoundThread());
  EXPECT_FALSE(assigned.CalledOnBoundThread()) << "still bound to the worker";
  EXPECT_TRUE(original.CalledOnBoundThread());
}

TEST(ThreadCheckerDeathTest, ACheckOnAnotherThreadAbortsNamingTheCallSite) {
  ThreadChecker checker;
  // The first check binds the checker to this thread and the second shows that its owner still
  // passes. Without a binding, the worker below would take the checker over and nothing would
  // abort.
  QN_CHECK_THREAD(checker);
  QN_CHECK_THREAD(checker);
  EXPECT_DEATH(OnAnotherThread([&] { QN_CHECK_THREAD(checker); }),
               "ThreadCheckerThreadTests\\.cpp:[0-9]+: .* called on another thread than its object is bound to");
}

TEST(ThreadCheckerDeathTest, AUserInterfaceThreadCheckOffThatThreadAborts) {
  QN_CHECK_USER_INTERFACE_THREAD();
  EXPECT_DEATH(OnAnotherThread([] { QN_CHECK_USER_INTERFACE_THREAD(); }),
               "ThreadCheckerThreadTests\\.cpp:[0-9]+: .* called outside the user-interface thread");
}

#else

struct WithChecker {
  int value;
  // The attribute lets an empty member share storage with value, so the sizes below can match only
  // while the checker has no data.
  [[no_unique_address]] ThreadChecker checker;
};
static_assert(sizeof(WithChecker) == sizeof(int), "a release build's checker takes no room");

TEST(ThreadCheckerTest, ReleaseBuildsCheckNothing) {
  ThreadChecker checker;
  QN_CHECK_THREAD(checker);
  OnAnotherThread([&] {
    QN_CHECK_THREAD(checker);
    QN_CHECK_USER_INTERFACE_THREAD();
    // The main thread checked first, which would have made it the owner in a debug build; here the
    // worker passes as well.
    EXPECT_TRUE(checker.CalledOnBoundThread());
  });
}

#endif

}  // namespace
}  // namespace QN
