/*
 * Checks when a session, a counted reference with a release callback, reports that its caller has
 * finished with a pooled object. The fixture plays the pool by holding one reference of its own.
 * The callback is expected once the callers' references are gone and the pool's alone remains, and
 * not when the pool let go first.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <QN/Exceptions.hpp>
#include <QN/Ref.hpp>

#include "ManagementCore/ResourceSession.hpp"

namespace Orvane::Server::ManagementTool::Core {
namespace {

// A global because the callback is a plain function with no argument to carry a counter; SetUp
// zeroes it for each test.
int releases = 0;
void CountRelease() { ++releases; }

// A manager that the pool (`poolReference`) and a caller share.
class ResourceSessionTest : public ::testing::Test {
 protected:
  void SetUp() override { releases = 0; }
  ResourceSession<std::string> Take() { return ResourceSession<std::string>(poolReference, &CountRelease); }

  QN::CountedPtr<std::string> poolReference = QN::MakeCounted<std::string>("manager");
};

TEST_F(ResourceSessionTest, OnlyTheCallersLastReferenceReleases) {
  struct Row {
    const char* name;
    int copies;
  };
  for (const Row& row : {Row{"one reference", 1}, Row{"two copies", 2}, Row{"three copies", 3}}) {
    SCOPED_TRACE(row.name);
    releases = 0;
    {
      ResourceSession<std::string> first = Take();
      {
        // Together with `first` this makes `row.copies` sessions: three copies put two in the
        // vector, one leaves it empty.
        std::vector<ResourceSession<std::string>> more(row.copies - 1, first);
        EXPECT_EQ(first->size(), 7u);
      }
      EXPECT_EQ(releases, 0) << "copies dropped while the first is held";
    }
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(poolReference.GetRefCount(), 1u) << "the pool's reference stays";
  }
}

TEST_F(ResourceSessionTest, AssigningAndMovingReleaseOnceForTheSessionLeft) {
  {
    ResourceSession<std::string> session = Take();
    ResourceSession<std::string> moved = std::move(session);
    EXPECT_TRUE(session.IsNull());  // NOLINT(bugprone-use-after-move): a moved session is empty
    // The new session refers to the same manager, so dropping the old reference still leaves a
    // caller's one beside the pool's.
    moved = Take();
    EXPECT_EQ(releases, 0) << "the same manager stays held";
    // This drops the caller's last reference; the two sessions destroyed at the block's end are
    // empty and must not count again.
    moved = ResourceSession<std::string>();
    EXPECT_EQ(releases, 1);
  }
  EXPECT_EQ(releases, 1);
}

// After the pool let the manager go (shutdown), the caller's last reference deletes it and tells nobody.
TEST_F(ResourceSessionTest, ACallerOutlivingThePoolsReferenceDeletesWithoutRelease) {
  ResourceSession<std::string> session = Take();
  std::string* manager = session.Get();
  // The session is now the sole owner, so its end takes the count from one to zero and never
  // leaves a pool reference behind to report to.
  poolReference.Clear();
  EXPECT_EQ(*manager, "manager") << "still usable";
  session = ResourceSession<std::string>();
  EXPECT_EQ(releases, 0);
}

TEST_F(ResourceSessionTest, AnEmptySessionThrowsWhenUsed) {
  ResourceSession<std::string> empty;
  EXPECT_THROW(empty->size(), QN::NullReferenceException);
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::Core
