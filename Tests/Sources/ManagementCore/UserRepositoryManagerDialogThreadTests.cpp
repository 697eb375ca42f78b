/*
 * Runs UserRepositoryManager with the library's real waiting strategy against simulated servers,
 * and checks what the user is told, what the caller gets back and what reaches the repository.
 * Requests go from the calling thread to a worker, while the calling thread waits, shows a dialog
 * after a delay and raises alerts for failures. A test therefore scripts its faults and alert
 * answers first, runs the operation, then compares results and call counts. The clock's scale
 * decides whether the dialog appears: nearly still by default, a thousand times faster where a
 * test needs it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <OVCB/PasswordCoding.hpp>
#include <Orvane/Server/Management/Exceptions.hpp>
#include <Orvane/Server/Management/V1/GroupIdentifiers.hpp>
#include <Orvane/Server/Management/V2/UserRepositoryFactory.hpp>
#include <QN/Clock.hpp>
#include <QN/Thread.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/Fault.hpp>
#include <ServerSim/World.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include <OVCTest/LibraryResourcesTest.hpp>
#include <OVCTest/PollUntil.hpp>

#include "ManagementCore/AsyncTaskDialog.hpp"
#include "ManagementCore/AsyncTaskDialogExecutingImplementation.hpp"
#include "ManagementCore/ManagementAddress.hpp"
#include "ManagementCore/UserAsyncTaskExecutingImplementation.hpp"
#include "ManagementCore/UserRepositoryManager.hpp"

namespace Orvane::Server::ManagementTool::Core {
namespace {

namespace Mgmt = Orvane::Server::Management;
using Manager = UserRepositoryManager;
using ServerSim::FailureKind;
using ServerSim::Fault;

// One above srv1's model port 5678; the manager is given the management port directly.
constexpr uint16_t kManagementPort = 5679;
// These are button numbers, used both for answering the connection alert and, with kCancel, for
// clicking in the waiting dialog.
constexpr short kTryAgain = 1;
constexpr short kCancel = 2;
// The run-time warning of an existing user, which is no resource alert.
constexpr int kUserWarning = -1;

// The manager behind the library's own waiting strategy: a server "srv1" (model port 5678, management port
// 5679) with the administrator anna, the project manager carl, the user ben, the role "Readers", the group
// "Editors" and the custom property "Colour"; a server "big" whose management port 40001 does not fit a signed
// 16-bit number. Clock time all but stands still, so every request ends within
// the waiting dialog's delay and no dialog shows.
class UserRepositoryManagerDialogTest : public OVCTest::LibraryResourcesTest {
 protected:
  void SetUp() override {
    OVCTest::LibraryResourcesTest::SetUp();
    // Without this the manager would not run through the dialog strategy whose alerts and delay
    // are under test; TearDown takes it out again.
    GUI::SetAsyncTaskDialogExecutingImplementationForCore();
    QN::TestClock::SetScale(0.001);
  }
  void TearDown() override {
    // The clock and the strategy are global, so both are put back here, or the next test would
    // inherit them.
    QN::TestClock::Reset();
    SetUserAsyncTaskExecutingImplementation(nullptr);
    OVCTest::LibraryResourcesTest::TearDown();
  }

  bool Connect() { return manager.SetConnection("srv1", kManagementPort, "anna", "pw", false); }
  // Counts calls to srv1 only. The count includes the connection made by Connect() unless the test
  // calls ClearCalls() in between.
  uint32_t Calls(const std::string& operation) { return world->CountCalls("srv1", "UserRepository." + operation); }
  // Reports a failed look-up but does not stop the test; the caller then goes on with a
  // default-constructed user.
  Manager::User Find(const char* login) {
    Manager::User user;
    EXPECT_TRUE(manager.FindUser(login, user)) << login;
    return user;
  }

  // Declared before the manager, so it is destroyed after it, and the servers still exist while
  // the manager shuts down.
  ServerSim::ScopedWorld world{ServerSim::World::Builder()
                                   .Server("srv1", 5678)
                                   .Module(14)
                                   .Permission("P-READ", "Read")
                                   .Role("Readers", {"P-READ"})
                                   .Group("G-EDIT", "Editors")
                                   .CustomProperty("Colour")
                                   .User("anna", "pw")
                                   .Administrator()
                                   .User("carl", "c-pw")
                                   .ProjectManager()
                                   .User("ben", "secret")
                                   .Server("srv2", 6000)
                                   .Module(14)
                                   .Group("G-OTHER", "Editors")
                                   .Group("G-NEW", "Reviewers")
                                   .User("anna", "pw")
                                   .Administrator()
                                   .Server("big", 40000)
                                   .Module(14, 40000, 40001)
                                   .User("anna", "pw")
                                   .Administrator()
                                   .Build()};
  Manager manager;
};

// Merging srv2's repository into srv1's: srv2's "Editors" (G-OTHER) equals srv1's G-EDIT, its "Reviewers"
// (G-NEW) is new to srv1.
class UserRepositoryMergeTest : public UserRepositoryManagerDialogTest {
 protected:
  // Opens srv2 directly through the factory and not through the manager, so the manager's own
  // connection stays the one to srv1. Port 6001 is srv2's model port 6000 plus one.
  static Manager::RepositoryRef OpenSource() {
    return Mgmt::V2::UserRepositoryFactory::GetFactory("WBEM")->CreateRepository(
        MakeUserRepositoryProperties("http://srv2:6001/root/orvanev2", "anna", "pw"), true);
  }
  // Asks through the manager, so it tells about the merge target srv1 and not about the source.
  bool HasGroup(const char* id) {
    Manager::Group group;
    return manager.FindGroup(id, group);
  }

  Manager::MergeResolution resolution;
};

TEST_F(UserRepositoryMergeTest, TheMapsGivenTellWhichTargetObjectStandsForEachSourceObject) {
  ASSERT_TRUE(Connect());
  Manager::RepositoryRef source = OpenSource();
  Manager::IdentifierMap groupMap, userMap;
  // An entry that no merge would produce; its absence afterwards shows that the map was replaced
  // and not added to.
  userMap.Put("stale", "entry");

  // A null map is allowed and means that the caller does not want that mapping.
  ASSERT_TRUE(manager.Merge(*source, resolution, &groupMap, nullptr, &userMap));
  QN::UniString standsFor;
  // The identifiers differ although both groups are called "Editors", so the map has to lead from
  // G-OTHER to G-EDIT.
  ASSERT_TRUE(groupMap.Get("G-OTHER", &standsFor));
  EXPECT_EQ(standsFor, QN::UniString("G-EDIT"));
  EXPECT_FALSE(userMap.ContainsKey("stale")) << "the map is replaced";
  EXPECT_TRUE(HasGroup("G-NEW"));
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
}

TEST_F(UserRepositoryMergeTest, AFailedMergeLeavesTheMapsAndARerunConverges) {
  ASSERT_TRUE(Connect());
  Manager::RepositoryRef source = OpenSource();
  Manager::IdentifierMap groupMap;
  groupMap.Put("kept", "as it was");
  // The fault hits one call only, so the second merge below gets through without clearing it.
  world->Inject(Fault::On("srv1", "UserRepository.InsertGroup").Fail(FailureKind::Generic));
  VX::Testing::ExpectAlert(32013, kCancel);

  EXPECT_FALSE(manager.Merge(*source, resolution, &groupMap, nullptr, nullptr));
  // Size and key together show that the failed merge neither added entries nor emptied the map.
  EXPECT_EQ(groupMap.GetSize(), 1u);
  EXPECT_TRUE(groupMap.ContainsKey("kept"));

  // The cancelled connection alert ended the first attempt, so the test connects again before it
  // repeats the merge with the same source.
  ASSERT_TRUE(Connect());
  EXPECT_TRUE(manager.Merge(*source, resolution, &groupMap, nullptr, nullptr));
  EXPECT_FALSE(groupMap.ContainsKey("kept"));
  EXPECT_TRUE(HasGroup("G-NEW"));
  VX::Testing::VerifyAllUsed();
}

// The connection breaks while the merge writes srv2's new group; "Try again" reconnects and merges again from
// the copy of the source taken at the start.
TEST_F(UserRepositoryMergeTest, TryAgainAfterAConnectionFailureCompletesTheMerge) {
  ASSERT_TRUE(Connect());
  Manager::RepositoryRef source = OpenSource();
  world->Inject(Fault::On("srv1", "UserRepository.InsertGroup").Fail(FailureKind::ConnectionLost));
  VX::Testing::ExpectAlert(32013, kTryAgain);
  Manager::IdentifierMap groupMap;

  EXPECT_TRUE(manager.Merge(*source, resolution, &groupMap, nullptr, nullptr));
  EXPECT_TRUE(groupMap.ContainsKey("G-OTHER"));
  Manager::List<Manager::Group> groups;
  ASSERT_TRUE(manager.GetGroups(groups));
  // Counts by name, because a repeat that wrote the group twice would still pass a plain check
  // that it exists.
  const auto reviewers = std::count_if(groups.begin(), groups.end(), [](const Manager::Group& group) {
    return group.GetName() == QN::UniString("Reviewers");
  });
  EXPECT_EQ(reviewers, 1) << "the new group is written once";
  EXPECT_EQ(Calls("InsertGroup"), 2u) << "the failed write and the one of the repeat";
  EXPECT_EQ(VX::Testing::GetAlerts().size(), 1u) << "the connection alert alone, no error alert";
  VX::Testing::VerifyAllUsed();
}

// Every read of the caller's source is made by the caller's own thread before the request starts, so that
// the user's Cancel never waits for the worker to finish reading it.
TEST_F(UserRepositoryMergeTest, TheSourceIsReadOnTheCallersThreadBeforeTheRequestStarts) {
  ASSERT_TRUE(Connect());
  Manager::RepositoryRef source = OpenSource();
  // Opening the source has already called srv2; clearing the record leaves only the reads that the
  // merge itself makes.
  world->ClearCalls();

  ASSERT_TRUE(manager.Merge(*source, resolution, nullptr, nullptr, nullptr));
  const std::vector<ServerSim::CallRecord> sourceCalls = world->FindCalls("srv2", "*");
  ASSERT_EQ(sourceCalls.size(), 4u) << "definitions, roles, groups and users, once each";
  for (const ServerSim::CallRecord& call : sourceCalls) {
    // The test body is the caller here, so its own thread identifier is the one each source read
    // must carry.
    EXPECT_EQ(call.thread, QN::Thread::GetCurrentThreadId()) << call.operation;
  }
  const std::vector<ServerSim::CallRecord> targetCalls = world->FindCalls("srv1", "*");
  ASSERT_FALSE(targetCalls.empty());
  EXPECT_NE(targetCalls.front().thread, QN::Thread::GetCurrentThreadId()) << "the merge itself runs on the worker";
}

// A source that cannot be read ends the merge before anything is written, with the error alert.
TEST_F(UserRepositoryMergeTest, ASourceThatCannotBeReadIsToldAndNothingIsWritten) {
  ASSERT_TRUE(Connect());
  Manager::RepositoryRef source = OpenSource();
  world->Inject(Fault::On("srv2", "UserRepository.GetGroups").Fail(FailureKind::ConnectionLost));
  // The general error alert is expected and not 32013, because "Try again" there would reconnect
  // the target, which has not failed.
  VX::Testing::ExpectAlert(32018, 1);
  world->ClearCalls();

  EXPECT_FALSE(manager.Merge(*source, resolution, nullptr, nullptr, nullptr));
  // Zero calls to srv1 of any kind, since the source is read completely before the request to the
  // target starts.
  EXPECT_EQ(world->CountCalls("srv1", "*"), 0u);
  EXPECT_TRUE(manager.IsConnected()) << "the target's connection is not the one that failed";
  VX::Testing::VerifyAllUsed();
}

// The user cancels the waiting dialog while the merge writes; the caller then frees its source and maps
// while the merge goes on (AddressSanitizer would report a use).
TEST_F(UserRepositoryMergeTest, ACancelledMergeNoLongerUsesTheCallersSourceOrMaps) {
  ASSERT_TRUE(Connect());
  QN::TestClock::SetScale(1000);  // the dialog's 2 s delay passes in 2 ms
  auto gate = std::make_shared<ServerSim::Gate>();
  // The gate holds the worker inside InsertGroup until it is opened, which keeps the merge
  // unfinished for as long as the test needs.
  world->Inject(Fault::On("srv1", "UserRepository.InsertGroup").Hold(gate));
  VX::Testing::OnDialog(GUI::AsyncTaskDialog::kDialogId, [&](VX::Testing::DialogDriver& dialog) {
    // Waiting for the worker to reach the gate makes sure that Cancel comes in the middle of the
    // write and not before the merge has begun.
    gate->WaitForArrivals();
    dialog.Click(GUI::AsyncTaskDialog::kCancelButton);
  });
  {
    // The braces matter: the source and the maps are gone at the closing one, before the gate
    // opens, so the rest of the merge runs without them.
    Manager::RepositoryRef source = OpenSource();
    auto maps = std::make_unique<Manager::IdentifierMap[]>(3);
    EXPECT_FALSE(manager.Merge(*source, resolution, &maps[0], &maps[1], &maps[2]));
    source->Close();
  }
  gate->Open();
  Manager::List<Manager::Group> groups;
  // This request queues behind the merge, so once it returns the merge has ended and the check for
  // G-NEW cannot come too early.
  ASSERT_TRUE(manager.GetGroups(groups)) << "runs after the merge on the one worker";
  EXPECT_TRUE(HasGroup("G-NEW")) << "the merge went on";
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
  VX::Testing::VerifyAllUsed();
}

// Each row pairs a failure with the alert shown and the value returned. The outcome depends on the
// operation as well as on the failure: deleting a role that is already gone counts as success
// without an alert, while the same for a group returns false. Likewise GetUser tells about an
// unknown user with 32017, while FindUser fails silently.
TEST_F(UserRepositoryManagerDialogTest, EachOperationEndsAFailureAsItsRowSays) {
  Manager::Role readers;
  Manager::Group editors;
  Manager::CustomPropertyDefinition colour;
  ASSERT_TRUE(Connect());
  ASSERT_TRUE(manager.FindRole("Readers", readers));
  ASSERT_TRUE(manager.FindGroup("G-EDIT", editors));
  ASSERT_TRUE(manager.FindCustomPropertyDefinition("Colour", colour));
  Manager::User anna = Find("anna");
  Manager::User found;

  struct Case {
    const char* what;
    const char* method;  // the repository call that fails; null: none fails
    FailureKind failure;
    int alert;  // 0: none
    // The lambdas capture by reference, so they use the records looked up above and write into the
    // shared variable found.
    std::function<bool()> operation;
    bool expected;
  };
  // The first four rows inject no fault and ask for things that do not exist. Inserting an
  // existing user, role or custom property returns true although an alert is shown, whereas an
  // existing group gives false and no alert.
  const Case cases[] = {
      {"finding an unknown user", nullptr, FailureKind::None, 0, [&] { return manager.FindUser("nobody", found); },
       false},
      {"getting an unknown user", nullptr, FailureKind::None, 32017, [&] { return manager.GetUser("u-0", found); },
       false},
      {"finding an unknown role", nullptr, FailureKind::None, 0,
       [&] {
         Manager::Role role;
         return manager.FindRole("Writers", role);
       },
       false},
      {"getting an unknown group", nullptr, FailureKind::None, 0,
       [&] {
         Manager::Group group;
         return manager.GetGroup("G-NONE", group);
       },
       false},
      {"inserting an existing user", "InsertUser", FailureKind::AlreadyExists, kUserWarning,
       [&] { return manager.InsertUser(anna); }, true},
      {"inserting an existing role", "InsertRole", FailureKind::AlreadyExists, 32003,
       [&] { return manager.InsertRole(readers); }, true},
      {"inserting an existing custom property", "InsertCustomPropertyDefinition", FailureKind::AlreadyExists, 32022,
       [&] { return manager.InsertCustomPropertyDefinition(colour); }, true},
      {"inserting an existing group", "InsertGroup", FailureKind::AlreadyExists, 0,
       [&] { return manager.InsertGroup(editors); }, false},
      {"deleting a role already gone", "DeleteRole", FailureKind::NotFound, 0,
       [&] { return manager.DeleteRole(readers); }, true},
      {"deleting a user already gone", "DeleteUser", FailureKind::NotFound, 0, [&] { return manager.DeleteUser(anna); },
       true},
      {"deleting a custom property already gone", "DeleteCustomPropertyDefinition", FailureKind::NotFound, 0,
       [&] { return manager.DeleteCustomPropertyDefinition(colour); }, true},
      {"deleting a group already gone", "DeleteGroup", FailureKind::NotFound, 0,
       [&] { return manager.DeleteGroup(editors); }, false},
      {"deleting a role in use", "DeleteRole", FailureKind::InUse, 0, [&] { return manager.DeleteRole(readers); },
       false},
      {"updating a user refused by the validator", "UpdateUser", FailureKind::Validator, 32018,
       [&] { return manager.UpdateUser(anna); }, false},
      {"inserting a user when the connection broke", "InsertUser", FailureKind::ConnectionLost, 32013,
       [&] { return manager.InsertUser(anna); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A failure may have ended the connection, so it is renewed where needed and a row does not
    // depend on the one before it.
    if (!manager.IsConnected()) {
      ASSERT_TRUE(Connect());
    }
    if (c.method != nullptr)
      world->Inject(Fault::On("srv1", std::string("UserRepository.") + c.method).Fail(c.failure));
    if (c.alert == kUserWarning) VX::Testing::ExpectRunTimeAlert("A user with this name", 1);
    // The connection alert offers "Try again" and "Cancel"; the others have one button.
    if (c.alert > 0) VX::Testing::ExpectAlert(static_cast<VX::ResourceId>(c.alert), c.alert == 32013 ? kCancel : 1);
    const size_t alertsBefore = VX::Testing::GetAlerts().size();
    // Cleared for each row, so that the check for an empty identifier below sees only what this
    // row's operation wrote.
    found = Manager::User();

    EXPECT_EQ(c.operation(), c.expected);
    EXPECT_EQ(VX::Testing::GetAlerts().size(), alertsBefore + (c.alert != 0 ? 1 : 0));
    EXPECT_TRUE(found.GetId().IsEmpty()) << "a failed look-up leaves the caller's record alone";
    VX::Testing::VerifyAllUsed();
  }
  // The first row shows nothing, so the first alert recorded belongs to the second row, the
  // unknown user asked for by identifier.
  EXPECT_EQ(VX::Testing::GetAlerts()[0].message.ToUtf8(), "The selected user has been removed from the Server.");
}

TEST_F(UserRepositoryManagerDialogTest, TryAgainReconnectsWithTheStoredParametersAndRepeatsTheRequest) {
  ASSERT_TRUE(Connect());
  world->Inject(Fault::On("srv1", "UserRepository.GetUsers").Fail(FailureKind::ConnectionLost));
  VX::Testing::ExpectAlert(32013, kTryAgain);
  // Drops the first connection from the record, so the one Connect counted below is the
  // reconnection.
  world->ClearCalls();

  Manager::List<Manager::User> users;
  ASSERT_TRUE(manager.GetUsers(users));
  // The three users of srv1: anna, carl and ben.
  EXPECT_EQ(users.GetSize(), 3u);
  EXPECT_EQ(Calls("Connect"), 1u) << "one reconnection";
  EXPECT_EQ(Calls("GetUsers"), 2u) << "the same request, repeated";
  EXPECT_TRUE(manager.IsConnected());
  VX::Testing::VerifyAllUsed();
}

// The connection alert's "Try again" reconnects first; when that fails too (told by the connection's own
// alert, answered Cancel), the request ends without being repeated.
TEST_F(UserRepositoryManagerDialogTest, TryAgainWhoseReconnectionFailsEndsTheRequest) {
  ASSERT_TRUE(Connect());
  world->Inject(Fault::On("srv1", "UserRepository.GetUsers").Fail(FailureKind::ConnectionLost));
  // Must come after Connect() above, which would otherwise use up this fault and fail itself.
  world->Inject(Fault::On("srv1", "UserRepository.Connect").Unreachable());
  VX::Testing::ExpectAlert(32013, kTryAgain);
  // The answers are taken in the order given: "Try again" for the broken request, then Cancel for
  // the failed reconnection.
  VX::Testing::ExpectAlert(32013, kCancel);
  world->ClearCalls();

  Manager::List<Manager::User> users;
  // A marker entry; the size of 1 checked below shows that a failed request does not clear or fill
  // the list.
  users.Push(Manager::User());
  EXPECT_FALSE(manager.GetUsers(users));
  EXPECT_EQ(users.GetSize(), 1u) << "the caller's list stays as it was";
  EXPECT_EQ(Calls("Connect"), 1u);
  EXPECT_EQ(Calls("GetUsers"), 1u) << "not repeated";
  EXPECT_FALSE(manager.IsConnected());
  VX::Testing::VerifyAllUsed();
}

// A management port above 32767 travels as a negative short; the address and every reconnection use it as
// the unsigned port it is.
TEST_F(UserRepositoryManagerDialogTest, AManagementPortAbove32767ConnectsAndReconnects) {
  // SignedPortValue(40001) is 40001 - 65536 = -25535, the form in which SetConnection receives
  // such a port.
  ASSERT_TRUE(manager.SetConnection("big", SignedPortValue(40001), "anna", "pw", false));
  world->Inject(Fault::On("big", "UserRepository.GetUsers").Fail(FailureKind::ConnectionLost));
  VX::Testing::ExpectAlert(32013, kTryAgain);

  Manager::List<Manager::User> users;
  EXPECT_TRUE(manager.GetUsers(users));
  EXPECT_EQ(users.GetSize(), 1u);
  // The record is not cleared in this test, so the first connection counts as well: one plus one.
  EXPECT_EQ(world->CountCalls("big", "UserRepository.Connect"), 2u) << "connected, then reconnected";
  EXPECT_TRUE(manager.IsConnected());
  VX::Testing::VerifyAllUsed();
}

TEST_F(UserRepositoryManagerDialogTest, ANewManagerAsksNothingAndFailsItsRequestsWithTheErrorAlert) {
  EXPECT_FALSE(manager.IsConnected());
  // With no stored parameters there is nothing to reconnect with, so this returns false without
  // trying.
  EXPECT_FALSE(manager.ResetConnection());
  EXPECT_FALSE(manager.IsServerAdministrator(Manager::User()));
  EXPECT_EQ(Calls("Connect") + Calls("GetGroup"), 0u) << "no request";

  // No connection was ever made, so the general error alert is expected and not the connection
  // alert with its "Try again".
  VX::Testing::ExpectAlert(32018, 1);
  Manager::List<Manager::User> users;
  users.Push(Manager::User());
  EXPECT_FALSE(manager.GetUsers(users));
  EXPECT_EQ(users.GetSize(), 1u) << "the caller's list stays as it was";
  VX::Testing::VerifyAllUsed();
}

// A group read that fails (the connection broke, and the user cancels) tells nothing about the membership: the
// operation returns false and leaves the record alone.
TEST_F(UserRepositoryManagerDialogTest, AdministratorGroupsChangeTheRecordOnlyWhenEveryReadSucceeded) {
  enum class Change { Add, Remove };
  enum class Group { Server, Project };
  struct Case {
    const char* what;
    Change change;
    Group group;
    const char* login;
    // The number of the GetGroup call that breaks, counted from 1 within the operation.
    uint32_t failingRead;  // 0: none
    bool expected;
    // Kept apart from expected because they differ: adding a user who is already a member
    // succeeds, yet leaves the record alone.
    bool changed;
    // One read is the membership check alone; a change takes two more, three in all. A failing
    // read is the last one, so breaking read 2 gives 2 reads.
    uint32_t reads;
  };
  const Case cases[] = {
      {"add to the server group, a member", Change::Add, Group::Server, "anna", 0, true, false, 1},
      {"add to the server group, not a member", Change::Add, Group::Server, "ben", 0, true, true, 3},
      {"add to the server group, its check fails", Change::Add, Group::Server, "ben", 1, false, false, 1},
      {"add to the project group, a member", Change::Add, Group::Project, "carl", 0, true, false, 1},
      {"add to the project group, not a member", Change::Add, Group::Project, "anna", 0, true, true, 3},
      {"add to the project group, the last read fails", Change::Add, Group::Project, "anna", 3, false, false, 3},
      {"remove from the server group, a member", Change::Remove, Group::Server, "anna", 0, true, true, 3},
      {"remove from the server group, not a member", Change::Remove, Group::Server, "ben", 0, true, false, 1},
      {"remove from the server group, its check fails", Change::Remove, Group::Server, "anna", 1, false, false, 1},
      {"remove from the project group, a member", Change::Remove, Group::Project, "carl", 0, true, true, 3},
      {"remove from the project group, not a member", Change::Remove, Group::Project, "ben", 0, true, false, 1},
      {"remove from the project group, the group read fails", Change::Remove, Group::Project, "carl", 2, false, false,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rows with a failing read end in a cancelled connection alert, so the row after such a one
    // needs a new connection.
    if (!manager.IsConnected()) {
      ASSERT_TRUE(Connect());
    }
    // Looked up before the fault is set and the record cleared, so that whatever this asks the
    // server stays out of c.reads.
    Manager::User user = Find(c.login);
    const Manager::User before = user;
    const QN::UniString& groupId = c.group == Group::Server ? Mgmt::V1::GroupIdentifiers::Administrators
                                                            : Mgmt::V1::GroupIdentifiers::ProjectManagers;
    if (c.failingRead != 0) {
      world->Inject(
          Fault::On("srv1", "UserRepository.GetGroup").OnCall(c.failingRead).Fail(FailureKind::ConnectionLost));
      VX::Testing::ExpectAlert(32013, kCancel);
    }
    world->ClearCalls();

    bool result = false;
    if (c.change == Change::Add) {
      result =
          c.group == Group::Server ? manager.AddToServerAdministrators(user) : manager.AddToProjectAdministrators(user);
    } else {
      result = c.group == Group::Server ? manager.RemoveFromServerAdministrators(user)
                                        : manager.RemoveFromProjectAdministrators(user);
    }
    EXPECT_EQ(result, c.expected);
    EXPECT_EQ(Calls("GetGroup"), c.reads);
    if (c.changed) {
      // One comparison serves both directions: membership must be true after an addition and false
      // after a removal.
      EXPECT_EQ(user.IsInGroup(groupId), c.change == Change::Add);
    } else {
      EXPECT_TRUE(user.Equals(before)) << "the record is unchanged";
    }
    EXPECT_EQ(Calls("UpdateUser"), 0u) << "the server learns of it only when the record is stored";
    VX::Testing::VerifyAllUsed();
  }
}

// The user gives up the wait while the connection is being made; the repository the worker connects
// afterwards is closed, and the manager stays as it was.
TEST_F(UserRepositoryManagerDialogTest, AConnectionThatArrivesAfterTheUserCancelledIsClosed) {
  QN::TestClock::SetScale(1000);  // the dialog's 2 s delay passes in 2 ms
  // Keeps the worker inside Connect until the gate is opened, so the connection is certain to
  // arrive after the Cancel.
  auto connect = world->Hold("srv1", "UserRepository.Connect");
  VX::Testing::OnDialog(32420, [&](VX::Testing::DialogDriver& dialog) {
    connect->WaitForArrivals();
    dialog.Click(kCancel);
  });

  EXPECT_FALSE(Connect());
  // The worker is still held, so there is no repository to close yet; the Close counted later can
  // only come from the late connection.
  EXPECT_EQ(Calls("Close"), 0u);
  connect->Open();

  // The manager has stopped waiting for the worker, so no call returns when the close is done and
  // the test has to poll for it.
  EXPECT_TRUE(OVCTest::PollUntil([&] { return Calls("Close") == 1; })) << "the late connection is closed";
  EXPECT_FALSE(manager.IsConnected());
  EXPECT_FALSE(manager.ResetConnection()) << "no parameters were stored";
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
  VX::Testing::VerifyAllUsed();
}

// Off the user-interface thread nothing shows: the connection runs on the calling thread, and a look-up by
// login name asks the repository directly.
TEST_F(UserRepositoryManagerDialogTest, OnAWorkerThreadNothingShowsAndTheRepositoryIsAskedDirectly) {
  // Time runs fast enough for the waiting dialog's delay to pass many times over.
  QN::TestClock::SetScale(1000);
  bool dialogOpened = false;
  VX::Testing::OnDialog(GUI::AsyncTaskDialog::kDialogId, [&](VX::Testing::DialogDriver&) { dialogOpened = true; });
  // The fault stays in force for each attempt, so a second one would show up in the call count and
  // not pass unnoticed as a success.
  world->Inject(Fault::On("srv1", "UserRepository.Connect").Always().Unreachable());
  bool connected = true;
  // Joining at once lets the test read the captured variable safely, and the calling thread is
  // then certainly not the user-interface thread.
  std::thread([&] { connected = manager.SetConnection("srv1", kManagementPort, "anna", "pw", false); }).join();
  EXPECT_FALSE(connected);
  EXPECT_EQ(Calls("Connect"), 1u) << "no second attempt";
  EXPECT_FALSE(dialogOpened);
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
  // Back to a clock that all but stands still, so the connections made here show no dialog either.
  VX::Testing::Reset();  // drops the unused dialog script
  QN::TestClock::SetScale(0.001);
  // The fault set with Always() would otherwise make the Connect() below fail too.
  world->ClearFaults();

  std::string nullMessage;
  // Without a connection the direct look-up throws. The exception is caught inside the thread,
  // because one that leaves a thread's function ends the program; only its text is carried out and
  // checked.
  std::thread([&] {
    Manager::User user;
    try {
      manager.FindUserByLoginName("ben", user);
    } catch (const QN::NullReferenceException& e) {
      nullMessage = e.GetMessage().ToUtf8();
    }
  }).join();
  EXPECT_EQ(nullMessage, "Null reference.");

  ASSERT_TRUE(Connect());
  // Hits the first of the two look-ups below; the second one finds ben over the same connection.
  world->Inject(Fault::On("srv1", "UserRepository.FindUserByLoginName").Fail(FailureKind::Generic));
  bool threw = false, foundBen = false;
  std::thread([&] {
    Manager::User user;
    try {
      manager.FindUserByLoginName("ben", user);
    } catch (const Mgmt::UserRepositoryException&) {
      threw = true;
    }
    // Runs after the caught failure in the same thread, without reconnecting, which shows that the
    // repository is still usable.
    foundBen = manager.FindUserByLoginName("ben", user) && user.GetLoginName() == QN::UniString("ben");
  }).join();
  EXPECT_TRUE(threw) << "the repository's failure reaches the caller";
  EXPECT_TRUE(foundBen);
  EXPECT_TRUE(manager.IsConnected()) << "the direct call closes nothing";
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::Core
