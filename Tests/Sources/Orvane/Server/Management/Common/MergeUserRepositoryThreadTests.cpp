#include <string>
#include <thread>

#include <ServerSim/Gate.hpp>
#include <ServerSim/UserStore.hpp>

#include "MergeFixture.hpp"

namespace MergeTesting {
namespace {

// The source changes while the merge runs: after the merge read the source's roles, its user comes to hold a
// role the target never got. The user is written without that role and without a default role.
TEST(MergeUserRepositoryThreads, ReferencesTheTargetCannotResolveAreDropped) {
  MergeWorld w;
  w.source->InsertRole(MakeRole("R-1", "Readers", {"P-READ"}));
  w.source->InsertUser(MakeUser("U-1", "carl", {}, {"R-1"}, "R-1"));
  auto gate = w.world->Hold("source", "UserRepository.GetUsers");
  bool failed = false;
  std::thread merging([&] {
    try {
      w.Merge(Policy::KeepBoth, nullptr, nullptr, nullptr);
    } catch (...) {
      failed = true;
    }
  });
  gate->WaitForArrivals();
  auto editor = MergeWorld::Open("source", 5679);  // the merge's own connection is busy
  editor->InsertRole(MakeRole("R-LATE", "Late", {"P-READ"}));
  editor->UpdateUser(MakeUser("U-1", "carl", {}, {"R-1", "R-LATE"}, "R-LATE"));
  gate->Open();
  merging.join();

  ASSERT_FALSE(failed);
  ServerSim::UserStore store = w.TargetStore();
  const ServerSim::User* carl = store.FindUserById("U-1");
  ASSERT_NE(carl, nullptr);
  EXPECT_EQ(Listed(carl->roleIds), " R-1");
  EXPECT_EQ(carl->defaultRoleId, QN::UniString());
}

}  // namespace
}  // namespace MergeTesting
