#include <map>
#include <string>
#include <vector>

#include <Orvane/Server/Management/Exceptions.hpp>
#include <Orvane/Server/Management/V1/CustomPropertyDefinition.hpp>
#include <ServerSim/Fault.hpp>

#include "MergeFixture.hpp"

namespace MergeTesting {
namespace {

// The same definitions, roles, groups and users on `repository`.
void AddSharedContent(Repository& repository) {
  repository.InsertCustomPropertyDefinition(M::V1::CustomPropertyDefinition("Floor"));
  repository.InsertRole(MakeRole("R-1", "Readers", {"P-READ"}));
  repository.InsertRole(MakeRole("R-2", "Writers", {"P-READ", "P-WRITE"}));
  repository.InsertGroup(MakeGroup("G-1", "Editors", {"R-1", "R-2"}));
  repository.InsertUser(MakeUser("U-1", "anna", {"G-1"}, {"R-2"}, "R-1"));
}

TEST(MergeUserRepository, IdenticalRepositoriesWriteNothingAndEmptyTheMaps) {
  MergeWorld w;
  AddSharedContent(*w.source);
  AddSharedContent(*w.target);
  for (bool intoItself : {false, true}) {
    SCOPED_TRACE(intoItself ? "merged into itself" : "merged into an identical copy");
    IdentifierMap groups, roles, users;
    for (IdentifierMap* map : {&groups, &roles, &users}) map->Put("X-OLD", "X-STALE");
    w.world->ClearCalls();
    M::Common::MergeUserRepository(intoItself ? *w.target : *w.source, *w.target, Policy{Policy::KeepBoth}, &groups,
                                   &roles, &users);
    EXPECT_EQ(w.TargetWrites(), Writes{});
    EXPECT_TRUE(groups.IsEmpty());
    EXPECT_TRUE(roles.IsEmpty());
    EXPECT_TRUE(users.IsEmpty());
  }
}

// One source role against the target's roles under each policy; merging the same source again must write
// nothing and give the same map.
TEST(MergeUserRepository, RolesFollowTheConflictRules) {
  struct Case {
    const char* name;
    int32_t policy;
    std::vector<Role> target;
    std::vector<Role> source;
    Writes writes;
    Entries roleMap;
    std::vector<std::string> rolesAfter;
  };
  const std::vector<Case> cases = {
      {"equal content under another identifier maps to the target's role",
       Policy::KeepBoth,
       {MakeRole("R-T", "Readers", {"P-READ"})},
       {MakeRole("R-S", "Readers", {"P-READ"})},
       {},
       {{"R-S", "R-T"}},
       {"Readers: P-READ"}},
      {"other content under another identifier is inserted under a generated name",
       Policy::KeepTarget,
       {MakeRole("R-T", "Readers", {"P-READ"})},
       {MakeRole("R-S", "Readers", {"P-WRITE"})},
       {"InsertRole R-S Readers (1)"},
       {},
       {"Readers (1): P-WRITE", "Readers: P-READ"}},
      {"the search for an equal role stops at the first free name",
       Policy::Overwrite,
       {MakeRole("R-T", "Readers", {"P-READ"}), MakeRole("R-2", "Readers (2)", {"P-WRITE"})},
       {MakeRole("R-S", "Readers", {"P-WRITE"})},
       {"InsertRole R-S Readers (1)"},
       {},
       {"Readers (1): P-WRITE", "Readers (2): P-WRITE", "Readers: P-READ"}},
      {"a permission the target does not know is dropped",
       Policy::KeepBoth,
       {},
       {MakeRole("R-S", "Auditors", {"P-READ", "P-SECRET"})},
       {"InsertRole R-S Auditors"},
       {},
       {"Auditors: P-READ"}},
      {"keep both: same identifier, other content",
       Policy::KeepBoth,
       {MakeRole("R-1", "Readers", {"P-READ"})},
       {MakeRole("R-1", "Readers", {"P-WRITE"})},
       {"InsertRole <new> Readers (1)"},
       {{"R-1", "<new>"}},
       {"Readers (1): P-WRITE", "Readers: P-READ"}},
      {"overwrite: same identifier, other content",
       Policy::Overwrite,
       {MakeRole("R-1", "Readers", {"P-READ"})},
       {MakeRole("R-1", "Readers", {"P-WRITE"})},
       {"UpdateRole R-1 Readers"},
       {},
       {"Readers: P-WRITE"}},
      {"overwrite under a generated name when another role has the name",
       Policy::Overwrite,
       {MakeRole("R-1", "Old", {"P-READ"}), MakeRole("R-2", "Readers", {"P-READ"})},
       {MakeRole("R-1", "Readers", {"P-WRITE"})},
       {"UpdateRole R-1 Readers (1)"},
       {},
       {"Readers (1): P-WRITE", "Readers: P-READ"}},
      {"overwrite finds an equal role under a generated name and keeps the target's role and its name",
       Policy::Overwrite,
       {MakeRole("R-1", "Old", {"P-READ"}), MakeRole("R-2", "Readers", {"P-READ"}),
        MakeRole("R-3", "Readers (1)", {"P-WRITE"})},
       {MakeRole("R-1", "Readers", {"P-WRITE"}), MakeRole("R-9", "Old", {"P-READ", "P-WRITE"})},
       {"InsertRole R-9 Old (1)"},
       {{"R-1", "R-3"}},
       {"Old (1): P-READ P-WRITE", "Old: P-READ", "Readers (1): P-WRITE", "Readers: P-READ"}},
      {"keep the target's: same identifier, other content",
       Policy::KeepTarget,
       {MakeRole("R-1", "Readers", {"P-READ"})},
       {MakeRole("R-1", "Readers", {"P-WRITE"})},
       {},
       {},
       {"Readers: P-READ"}},
      {"a policy of no known value keeps the target's",
       7,
       {MakeRole("R-1", "Readers", {"P-READ"})},
       {MakeRole("R-1", "Readers", {"P-WRITE"})},
       {},
       {},
       {"Readers: P-READ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MergeWorld fresh;
    for (const Role& role : c.target) fresh.target->InsertRole(role);
    for (const Role& role : c.source) fresh.source->InsertRole(role);
    IdentifierMap first;
    fresh.Merge(c.policy, nullptr, &first, nullptr);
    EXPECT_EQ(fresh.TargetWrites(), c.writes);
    EXPECT_EQ(Shown(first), c.roleMap);
    EXPECT_EQ(fresh.TargetRoles(), c.rolesAfter);

    IdentifierMap again;
    fresh.Merge(c.policy, nullptr, &again, nullptr);
    EXPECT_EQ(fresh.TargetWrites(), Writes{}) << "merging the same source again";
    EXPECT_EQ(Shown(again), Shown(first));
    for (const auto& [from, to] : first) EXPECT_EQ(again.Get(from), to) << "the same generated identifier";
  }
}

}  // namespace
}  // namespace MergeTesting
