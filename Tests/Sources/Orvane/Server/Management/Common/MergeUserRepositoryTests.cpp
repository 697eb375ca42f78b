/*
 * Checks what merging one user repository into another writes to the target, which identifier maps
 * it hands back, and what the target's server then stores. Each test fills the source and target
 * of a MergeWorld, runs the merge and compares the three with literal expectations. A merge
 * started through the fixture first clears the call log, so the filling inserts do not count, and
 * the writes of one merge must be read before the next begins. Generated identifiers appear as
 * "<new>"; where their actual value matters, the tests compare the raw identifiers instead.
 */
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <Orvane/Server/Management/Exceptions.hpp>
#include <Orvane/Server/Management/V1/CustomPropertyDefinition.hpp>
#include <ServerSim/Fault.hpp>
#include <ServerSim/UserStore.hpp>

#include "MergeFixture.hpp"

namespace MergeTesting {
namespace {

// The same definitions, roles, groups and users on `repository`.
void AddSharedContent(Repository& repository) {
  repository.InsertCustomPropertyDefinition(M::V1::CustomPropertyDefinition("Floor"));
  repository.InsertRole(MakeRole("R-1", "Readers", {"P-READ"}));
  repository.InsertRole(MakeRole("R-2", "Writers", {"P-READ", "P-WRITE"}));
  // The group refers to both roles, and the user below has a group, a direct role and a different
  // default role, so a comparison that lost any of these references on one side would show up as a
  // write.
  repository.InsertGroup(MakeGroup("G-1", "Editors", {"R-1", "R-2"}));
  repository.InsertUser(MakeUser("U-1", "anna", {"G-1"}, {"R-2"}, "R-1"));
}

// Expects no insert or update when source and target agree, and maps that hold nothing, since an
// entry is expected only where an object ends up under another identifier than its own.
TEST(MergeUserRepository, IdenticalRepositoriesWriteNothingAndEmptyTheMaps) {
  MergeWorld w;
  AddSharedContent(*w.source);
  AddSharedContent(*w.target);
  // The second round passes the target as both source and target, so the merge reads the same
  // repository it could write to.
  for (bool intoItself : {false, true}) {
    SCOPED_TRACE(intoItself ? "merged into itself" : "merged into an identical copy");
    IdentifierMap groups, roles, users;
    // The stale entry makes the emptiness checks meaningful: maps that started empty would pass
    // even if the merge never touched them.
    for (IdentifierMap* map : {&groups, &roles, &users}) map->Put("X-OLD", "X-STALE");
    // The fixture's Merge takes the source repository as its source, so this test calls the merge
    // directly and has to clear the log itself. Otherwise the inserts from AddSharedContent would
    // count as writes of the merge.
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
  // The roles are inserted in the order listed and the writes are compared in call order. An entry
  // belongs in roleMap only if the identifier changes: a role inserted as R-S under the name
  // "Readers (1)" leaves the map empty.
  struct Case {
    const char* name;
    // A plain integer, so that a case can also pass a number outside the named policies, such as
    // 7.
    int32_t policy;
    std::vector<Role> target;
    std::vector<Role> source;
    Writes writes;
    Entries roleMap;
    // Must be listed in the byte order std::sort gives whole strings: "Readers (1): P-WRITE" comes
    // before "Readers: P-READ" because a space sorts before a colon, and upper case comes before
    // lower case.
    std::vector<std::string> rolesAfter;
  };
  // The least obvious case is the one with R-3. Source R-1 wants the name "Readers", which R-2
  // holds with other content; the next candidate, "Readers (1)", is R-3 with equal content, so R-1
  // maps to R-3 and nothing is updated. The target's own R-1 therefore still holds the name "Old",
  // and source R-9, also "Old" but with other permissions, has to become "Old (1)".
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
      {"other content under a name that differs only in case is inserted under a generated name",
       Policy::KeepTarget,
       {MakeRole("R-T", "Readers", {"P-READ"})},
       {MakeRole("R-S", "readers", {"P-WRITE"})},
       {"InsertRole R-S readers (1)"},
       {},
       {"Readers: P-READ", "readers (1): P-WRITE"}},
      {"equal content under a name that differs only in case maps to the target's role",
       Policy::KeepBoth,
       {MakeRole("R-T", "Readers", {"P-READ"})},
       {MakeRole("R-S", "READERS", {"P-READ"})},
       {},
       {{"R-S", "R-T"}},
       {"Readers: P-READ"}},
      {"the same role but for the case of its name is not written",
       Policy::KeepBoth,
       {MakeRole("R-1", "Readers", {"P-READ"})},
       {MakeRole("R-1", "readers", {"P-READ"})},
       {},
       {},
       {"Readers: P-READ"}},
      {"overwrite keeps the target's spelling of a name that differs only in case",
       Policy::Overwrite,
       {MakeRole("R-1", "Readers", {"P-READ"})},
       {MakeRole("R-1", "readers", {"P-WRITE"})},
       {"UpdateRole R-1 Readers"},
       {},
       {"Readers: P-WRITE"}},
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
    // A new world for each case, so that no role or name taken in one case affects the generated
    // names of the next.
    MergeWorld fresh;
    for (const Role& role : c.target) fresh.target->InsertRole(role);
    for (const Role& role : c.source) fresh.source->InsertRole(role);
    IdentifierMap first;
    fresh.Merge(c.policy, nullptr, &first, nullptr);
    EXPECT_EQ(fresh.TargetWrites(), c.writes);
    EXPECT_EQ(Shown(first), c.roleMap);
    EXPECT_EQ(fresh.TargetRoles(), c.rolesAfter);

    // The second merge meets what the first one wrote. In the overwrite case with R-S, the source
    // still says "Readers" while the target holds R-S as "Readers (1)", and that must not count as
    // a difference worth writing.
    IdentifierMap again;
    fresh.Merge(c.policy, nullptr, &again, nullptr);
    EXPECT_EQ(fresh.TargetWrites(), Writes{}) << "merging the same source again";
    EXPECT_EQ(Shown(again), Shown(first));
    // The comparison above sees "<new>" for any generated identifier, so it would also pass if the
    // second merge made up a different one. Comparing the raw values shows that it found the role
    // again.
    for (const auto& [from, to] : first) EXPECT_EQ(again.Get(from), to) << "the same generated identifier";
  }
}

// A source role that the target holds under its identifier with other content, and a source group and user
// that refer to it: under each policy they refer on the target to the role that now stands for it.
TEST(MergeUserRepository, ReferencesFollowTheRoleThatStandsForTheSourceRole) {
  // roleId is the identifier, as Shown prints it, that the group, the user's role list and the
  // default role must all carry afterwards.
  struct Case {
    int32_t policy;
    const char* roleId;
    std::vector<std::string> rolesAfter;
  };
  // Only KeepBoth changes the identifier. If the references stayed at R-1 there, they would point
  // to the target's role with P-READ instead of the inserted one with P-WRITE. Under the other two
  // policies R-1 stays right and only its permissions depend on the policy.
  const Case cases[] = {
      {Policy::KeepBoth, "<new>", {"Readers (1): P-WRITE", "Readers: P-READ"}},
      {Policy::Overwrite, "R-1", {"Readers: P-WRITE"}},
      {Policy::KeepTarget, "R-1", {"Readers: P-READ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "policy " << c.policy);
    MergeWorld w;
    w.target->InsertRole(MakeRole("R-1", "Readers", {"P-READ"}));
    w.source->InsertRole(MakeRole("R-1", "Readers", {"P-WRITE"}));
    // The target has no G-1 or U-1, so both are inserted, and the role they refer to is the only
    // conflict.
    w.source->InsertGroup(MakeGroup("G-1", "Editors", {"R-1"}));
    w.source->InsertUser(MakeUser("U-1", "carl", {"G-1"}, {"R-1"}, "R-1"));
    IdentifierMap roles;
    w.Merge(c.policy, nullptr, &roles, nullptr);

    EXPECT_EQ(w.TargetRoles(), c.rolesAfter);
    // TargetStore returns a copy. It is held in a local variable so that the user pointer obtained
    // from it below stays valid for the checks.
    ServerSim::UserStore store = w.TargetStore();
    // An assertion that stops the test, because the checks below take the last group to be
    // Editors.
    ASSERT_EQ(store.groups.size(), 4u) << "the three built-in groups and Editors";
    // Listed puts a space before each identifier, hence the leading space in the expected text.
    EXPECT_EQ(Listed(store.groups.back().roleIds), std::string(" ") + c.roleId);
    const ServerSim::User* carl = store.FindUserById("U-1");
    ASSERT_NE(carl, nullptr);
    EXPECT_EQ(Listed(carl->groupIds), " G-1");
    EXPECT_EQ(Listed(carl->roleIds), std::string(" ") + c.roleId);
    EXPECT_EQ(Shown(carl->defaultRoleId), c.roleId);
    // "<new>" hides which identifier was generated, so this ties the caller's map to the very role
    // the stored group refers to.
    if (c.policy == Policy::KeepBoth) {
      EXPECT_EQ(roles.Get("R-1"), store.groups.back().roleIds.front());
    }
  }
}

// Definitions, groups and users under identifiers the target does not know.
TEST(MergeUserRepository, DefinitionsGroupsAndUsersFollowTheRules) {
  // The two sides are functions rather than lists because the cases fill in records of different
  // kinds. Every case runs under KeepBoth.
  struct Case {
    const char* name;
    std::function<void(Repository&)> target;
    std::function<void(Repository&)> source;
    Writes writes;
    Entries groupMap;
    Entries userMap;
  };
  // Puts the same role under the same identifier on both sides, so the group cases can refer to
  // R-1 without a role write appearing among the expected writes.
  auto readers = [](Repository& repository) { repository.InsertRole(MakeRole("R-1", "Readers", {"P-READ"})); };
  auto user = [](const char* id, const char* login, const char* firstName) {
    // Captures by value because the returned function runs after this call has ended. The copied
    // pointers refer to string literals, which outlive it.
    return [=](Repository& repository) {
      User user = MakeUser(id, login, {}, {});
      // The first name is the content that differs: "Anna" against "Ann" makes two users unequal
      // although their logins match.
      user.SetFirstName(firstName);
      repository.InsertUser(user);
    };
  };
  auto anna = [&](const char* id, const char* firstName) { return user(id, "anna", firstName); };
  const std::vector<Case> cases = {
      {"a definition the target lacks is added, one it has by name is left",
       [](Repository& r) { r.InsertCustomPropertyDefinition(M::V1::CustomPropertyDefinition("Floor")); },
       [](Repository& r) {
         r.InsertCustomPropertyDefinition(M::V1::CustomPropertyDefinition("Floor"));
         r.InsertCustomPropertyDefinition(M::V1::CustomPropertyDefinition("Desk"));
       },
       {"InsertCustomPropertyDefinition Desk"},
       {},
       {}},
      {"an equal group under another identifier maps to the target's",
       [&](Repository& r) {
         readers(r);
         r.InsertGroup(MakeGroup("G-T", "Editors", {"R-1"}));
       },
       [&](Repository& r) {
         readers(r);
         r.InsertGroup(MakeGroup("G-S", "Editors", {"R-1"}));
       },
       {},
       {{"G-S", "G-T"}},
       {}},
      {"another group under a taken name gets a counter in parentheses",
       [&](Repository& r) {
         readers(r);
         // No roles here, while the source's Editors has R-1. That alone makes the two groups
         // different.
         r.InsertGroup(MakeGroup("G-T", "Editors", {}));
       },
       [&](Repository& r) {
         readers(r);
         r.InsertGroup(MakeGroup("G-S", "Editors", {"R-1"}));
       },
       {"InsertGroup G-S Editors (1)"},
       {},
       {}},
      {"an equal user under another identifier maps to the target's",
       anna("U-T", "Anna"),
       anna("U-S", "Anna"),
       {},
       {},
       {{"U-S", "U-T"}}},
      {"another user under a taken login gets a counter without a space",
       anna("U-T", "Anna"),
       anna("U-S", "Ann"),
       {"InsertUser U-S anna1"},
       {},
       {}},
      {"a definition the target has under its name in other case is left",
       [](Repository& r) { r.InsertCustomPropertyDefinition(M::V1::CustomPropertyDefinition("Floor")); },
       [](Repository& r) { r.InsertCustomPropertyDefinition(M::V1::CustomPropertyDefinition("FLOOR")); },
       {},
       {},
       {}},
      {"an equal user whose login differs only in case maps to the target's",
       anna("U-T", "Anna"),
       user("U-S", "Anna", "Anna"),
       {},
       {},
       {{"U-S", "U-T"}}},
      {"another user whose login differs only in case gets a counter",
       anna("U-T", "Anna"),
       user("U-S", "ANNA", "Ann"),
       {"InsertUser U-S ANNA1"},
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MergeWorld w;
    c.target(*w.target);
    c.source(*w.source);
    IdentifierMap groups, users;
    // The role map is left out because no case here gives a role another identifier.
    w.Merge(Policy::KeepBoth, &groups, nullptr, &users);
    EXPECT_EQ(w.TargetWrites(), c.writes);
    EXPECT_EQ(Shown(groups), c.groupMap);
    EXPECT_EQ(Shown(users), c.userMap);
  }
}

// Roles, groups and users that the target holds under their identifiers with other content, kept both.
void AddConflictingObjects(MergeWorld& w) {
  w.target->InsertRole(MakeRole("R-1", "Readers", {"P-READ"}));
  w.target->InsertGroup(MakeGroup("G-1", "Editors", {"R-1"}));
  w.target->InsertUser(MakeUser("U-1", "anna", {"G-1"}, {"R-1"}));
  w.source->InsertRole(MakeRole("R-1", "Readers", {"P-WRITE"}));
  // This group and the user below are written exactly as on the target, yet they conflict. The
  // source's R-1 becomes a new role, so the group now refers to another role than the target's G-1
  // does, and the user in turn to another group and role.
  w.source->InsertGroup(MakeGroup("G-1", "Editors", {"R-1"}));
  w.source->InsertUser(MakeUser("U-1", "anna", {"G-1"}, {"R-1"}));
}

// In call order: roles, then groups, then users, so each object is written after those it refers
// to and can carry their new identifiers.
const Writes kConflictWrites = {"InsertRole <new> Readers (1)", "InsertGroup <new> Editors (1)",
                                "InsertUser <new> anna1"};

// Without maps the merge must still translate references internally, or the group and user would
// not be written as conflicting copies.
TEST(MergeUserRepository, MapsMayBeNullAndTheMergeWritesTheSame) {
  for (bool withMaps : {true, false}) {
    SCOPED_TRACE(withMaps ? "with maps" : "without maps");
    MergeWorld w;
    AddConflictingObjects(w);
    IdentifierMap groups, roles, users;
    if (withMaps) {
      w.Merge(Policy::KeepBoth, &groups, &roles, &users);
    } else {
      w.Merge(Policy::KeepBoth, nullptr, nullptr, nullptr);
    }
    EXPECT_EQ(w.TargetWrites(), kConflictWrites);
    // In the round without maps the local maps are never passed on, so they are expected to stay
    // empty.
    EXPECT_EQ(Shown(groups), (withMaps ? Entries{{"G-1", "<new>"}} : Entries{}));
    EXPECT_EQ(Shown(roles), (withMaps ? Entries{{"R-1", "<new>"}} : Entries{}));
    EXPECT_EQ(Shown(users), (withMaps ? Entries{{"U-1", "<new>"}} : Entries{}));
  }
}

TEST(MergeUserRepository, AFailedMergeKeepsTheCallersMapsAndARerunGoesOnFromWhatItWrote) {
  MergeWorld w;
  AddConflictingObjects(w);
  // Refuses the insert of the user, the last write of this merge, so the new role and group are
  // already on the target when it fails.
  w.world->Inject(ServerSim::Fault::On("target", "UserRepository.InsertUser").Fail(ServerSim::FailureKind::Generic));
  IdentifierMap groups, roles, users;
  for (IdentifierMap* map : {&groups, &roles, &users}) map->Put("X-OLD", "X-KEPT");

  EXPECT_THROW(w.Merge(Policy::KeepBoth, &groups, &roles, &users), M::UserRepositoryException);
  // The call log also holds refused calls, so this list shows what was attempted, not what was
  // stored.
  EXPECT_EQ(w.TargetWrites(), kConflictWrites) << "the user's insert was refused";
  // The maps must be neither cleared nor partly filled, although new identifiers for G-1 and R-1
  // already existed when the merge failed.
  for (IdentifierMap* map : {&groups, &roles, &users}) EXPECT_EQ(Shown(*map), (Entries{{"X-OLD", "X-KEPT"}}));

  w.Merge(Policy::KeepBoth, &groups, &roles, &users);
  EXPECT_EQ(w.TargetWrites(), Writes{"InsertUser <new> anna1"}) << "the role and group written before are met again";
  // A rerun that did not recognise its earlier role would have added a "Readers (2)".
  EXPECT_EQ(w.TargetRoles(), (std::vector<std::string>{"Readers (1): P-WRITE", "Readers: P-READ"}));
  ServerSim::UserStore store = w.TargetStore();
  const ServerSim::User* anna1 = store.FindUserByLogin("anna1");
  ASSERT_NE(anna1, nullptr);
  // Compares raw identifiers: the user written by the second merge must refer to the group and
  // role the first one left behind, and the maps must name those same objects.
  EXPECT_EQ(users.Get("U-1"), anna1->id);
  EXPECT_EQ(anna1->groupIds, std::vector<QN::UniString>{groups.Get("G-1")});
  EXPECT_EQ(anna1->roleIds, std::vector<QN::UniString>{roles.Get("R-1")});

  w.Merge(Policy::KeepBoth, &groups, &roles, &users);
  EXPECT_EQ(w.TargetWrites(), Writes{}) << "a third merge";
}

}  // namespace
}  // namespace MergeTesting
