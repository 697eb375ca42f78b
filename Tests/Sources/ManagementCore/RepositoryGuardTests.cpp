/*
 * Checks that a scoped guard closes the repository it is given when its scope ends, whether
 * normally or by an exception. A fake repository counts the close calls and can be told to fail
 * one. Each test keeps its own reference, so the fake can still be inspected once the guard is
 * gone.
 */
#include <gtest/gtest.h>

#include <QN/Exceptions.hpp>
#include <QN/Ref.hpp>

#include <Orvane/Server/Management/Common/RepositoryGuard.hpp>

namespace Orvane::Server::Management::Common {
namespace {

struct FakeRepository {
  bool closed = false;
  bool failOnClose = false;
  int closeCalls = 0;
  bool IsClosed() const { return closed; }
  void Close() {
    // Counted before the throw, so a close that fails still shows up as attempted; `closed` then
    // stays false.
    ++closeCalls;
    if (failOnClose) QN_THROW(QN::IOException, "the server went away");
    closed = true;
  }
};

TEST(RepositoryGuardTest, ClosesAnOpenRepositoryOnce) {
  QN::CountedPtr<FakeRepository> repository(new FakeRepository);
  { RepositoryGuard<FakeRepository> guard(repository); }
  EXPECT_TRUE(repository->closed);
  EXPECT_EQ(repository->closeCalls, 1);
}

TEST(RepositoryGuardTest, LeavesAClosedRepositoryAlone) {
  QN::CountedPtr<FakeRepository> repository(new FakeRepository);
  repository->closed = true;
  { RepositoryGuard<FakeRepository> guard(repository); }
  EXPECT_EQ(repository->closeCalls, 0);
}

TEST(RepositoryGuardTest, SwallowsAFailedClose) {
  QN::CountedPtr<FakeRepository> repository(new FakeRepository);
  repository->failOnClose = true;
  EXPECT_NO_THROW({ RepositoryGuard<FakeRepository> guard(repository); });
  EXPECT_EQ(repository->closeCalls, 1);
}

TEST(RepositoryGuardTest, RefusesAnEmptyReference) {
  try {
    // Braces matter here: with parentheses the line would declare a function and construct no
    // guard.
    RepositoryGuard<FakeRepository> guard{QN::CountedPtr<FakeRepository>()};
    FAIL() << "an empty repository was accepted";
  } catch (const QN::IllegalArgumentException& e) {
    EXPECT_EQ(e.GetMessage().ToUtf8(), "Invalid repository: repository is null.");
  }
}

TEST(RepositoryGuardTest, ClosesWhenAnExceptionLeavesTheScope) {
  QN::CountedPtr<FakeRepository> repository(new FakeRepository);
  try {
    RepositoryGuard<FakeRepository> guard(repository);
    // Unwinding destroys the guard before the handler runs, so the repository is already closed
    // when it is checked.
    QN_THROW(QN::IOException, "request failed");
  } catch (const QN::IOException&) {
  }
  EXPECT_TRUE(repository->closed);
}

}  // namespace
}  // namespace Orvane::Server::Management::Common
