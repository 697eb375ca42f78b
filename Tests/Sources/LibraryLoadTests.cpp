/*
 * Checks what the library sets up when it is loaded and what it gives back when it is unloaded.
 * One group of tests drives AttachLibrary and DetachLibrary and looks at the resource module and
 * the wait strategy; the other drives LoadLibraryObjects and UnloadLibraryObjects and looks at the
 * process-wide objects. For the second group an observer turns a step into a line such as "load
 * Dummy", and the lines are compared with one table of the load order. All of this is state of the
 * whole process, so the order of calls matters and tests put back what they change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <OVCB/LowMessageLoopExecutor.hpp>
#include <OVCTest/DialogTest.hpp>
#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <RS/ResourceManager.hpp>
#include <VX/Testing/Driver.hpp>

#include "Base/FirstUseObject.hpp"
#include "Base/LibraryExitList.hpp"
#include "Base/MessageLoopExecutor.hpp"
#include "Base/UIUtilities.hpp"
#include "LibraryLoad.hpp"
#include "ManagementCore/UserAsyncTaskExecutingImplementation.hpp"
#include "Messaging/ClientMail.hpp"
#include "Messaging/DummyAction.hpp"
#include "Messaging/MailActionRegistry.hpp"
#include "ProjectAccess/SessionAttributeNames.hpp"
#include "ProjectAccess/UISettings.hpp"
#include "ServerAccess/ServerPopupManagerImplementation.hpp"

namespace {

namespace Core = Orvane::Server::ManagementTool::Core;
namespace Gui = Orvane::Server::ManagementTool::GUI;
using OVC::Inner::AttachLibrary;
using OVC::Inner::DetachLibrary;

// The load order of the library's process-wide objects, as the host relies on it.
const std::vector<std::string> kLoadOrder = {
    "own folders made private",
    "open dialog project rows",
    "XML file indentation",
    "SessionAttributeNames::ComputerName",
    "SessionAttributeNames::UserPreferencesData",
    "SessionAttributeNames::RevisionNumber",
    "SessionAttributeNames::TransactionCount",
    "cache-change broadcast",
    "data options",
    "register of cache folders",
    "project register",
    "data-folder lock holders",
    "recipient separator",
    "class information Mail",
    "Dummy",
    "class information DummyAction",
    "backups page NewBackup",
    "backups page backups",
    "backups page backup status texts",
    "users page 13 Everyone",
    "users page 13 Default",
    "users page 13 Custom",
    "users page 14 Everyone",
    "users page 14 Default",
    "users page 14 Custom",
    "user repository session pool",
    "project repository session pool",
    "clock tick rate",
    "library connection manager",
    "class information OVC::OrvaneLibraryDelta",
};

// Lives outside Observe because the observer is handed only the step and the object's name, with
// no room for a target list.
std::vector<std::string> events;

// Joins both texts with one space, so "unload" and "Dummy" give "unload Dummy", the form that
// Prefixed builds for the expected side.
void Record(const char* step, const char* object) { events.push_back(std::string(step) + " " + object); }

// What the observer saw while `action` ran.
template <typename Action>
std::vector<std::string> Observe(Action action) {
  // Lines of an earlier call go first, so the result covers this action alone.
  events.clear();
  OVC::Inner::LibraryLifetimeObserver previous = OVC::Inner::SetLibraryLifetimeObserver(Record);
  action();
  OVC::Inner::SetLibraryLifetimeObserver(previous);
  // Returned as a copy: the next Observe clears the shared list, while a result a test already
  // holds stays as it was.
  return events;
}

// Keeps the order of the objects: "load" with {"data options", "project register"} gives {"load
// data options", "load project register"}.
std::vector<std::string> Prefixed(const char* step, const std::vector<std::string>& objects) {
  std::vector<std::string> lines;
  for (const std::string& object : objects) lines.push_back(std::string(step) + " " + object);
  return lines;
}

// Tells the two strategies apart by their answer, since the silent one returns 0 and shows
// nothing. The dialog strategy returns the button chosen in a real alert, so a test that expects
// true must script an alert answered with 1 beforehand.
bool IsDialogStrategyCurrent() {
  return Core::GetUserAsyncTaskExecutingImplementation()->ShowAlert(
             Core::ServerConnectionManager::ConnectionFailure, Core::ServerConnectionManager::NoObject, nullptr) == 1;
}

using LibraryAttachTest = OVCTest::DialogTest;

TEST_F(LibraryAttachTest, AttachRegistersTheResourcesAndLeavesTheHostsModuleActive) {
  const int64_t host = RSAddModule(RSModuleDescription{});
  // The host's module is made active before the attach; otherwise the later checks could not tell
  // whether attach and detach leave the active module alone.
  RSSetActiveModule(host);

  AttachLibrary();
  const int64_t library = OVC::GetLibResModule();
  EXPECT_GT(library, 0);
  EXPECT_NE(library, host);
  EXPECT_EQ(RSGetActiveModule(), host);
  EXPECT_EQ(OVC::GetLibResIndString(32102, 1).IsEmpty(), false) << "the library's own texts are readable";
  AttachLibrary();
  EXPECT_EQ(OVC::GetLibResModule(), library) << "a second attach registers nothing";

  // One detach undoes both attaches, because they are not counted.
  DetachLibrary();
  // Removing an id that is no longer registered answers false, so the attempt serves as the
  // question.
  EXPECT_FALSE(RSRemoveModule(library)) << "detach unregisters the module";
  EXPECT_EQ(OVC::GetLibResModule(), library) << "the id is kept";
  EXPECT_EQ(RSGetActiveModule(), host);
  RSRemoveModule(host);
}

// Detach has only the stored id to go by. Each round attaches, overwrites that id and then
// detaches, so the module registered by the attach has to survive.
TEST_F(LibraryAttachTest, DetachWithoutAPositiveIdUnregistersNothing) {
  for (const int64_t kept : {int64_t{0}, int64_t{-1}, RSActiveModule}) {
    SCOPED_TRACE(kept);
    AttachLibrary();
    // Read before the id is overwritten, as nothing else here remembers which module to remove.
    const int64_t library = OVC::GetLibResModule();
    OVC::Inner::SetLibResModule(kept);
    DetachLibrary();
    // Check and cleanup in one: without the removal the module would stay registered into the next
    // round.
    EXPECT_TRUE(RSRemoveModule(library)) << "the library's module is still registered";
    EXPECT_EQ(OVC::GetLibResModule(), kept);
  }
}

TEST_F(LibraryAttachTest, TheCoreWaitsSilentlyUntilAttachAndWithTheDialogStrategyAfter) {
  EXPECT_FALSE(IsDialogStrategyCurrent()) << "the silent strategy shows no alert and answers 0";

  AttachLibrary();
  // Scripted before the call that shows the alert; the answer 1 is the value
  // IsDialogStrategyCurrent compares with.
  VX::Testing::ExpectAlert(32013, 1);  // "Cannot connect to Server.", "Try again"
  EXPECT_TRUE(IsDialogStrategyCurrent());

  DetachLibrary();
  EXPECT_FALSE(IsDialogStrategyCurrent()) << "no alert is read from resources that are gone";
}

// Every test leaves the library loaded, as the test program found it.
class LibraryObjectsTest : public ::testing::Test {
 protected:
  // Runs after a failed test too. After a test that has already loaded the objects again it
  // changes nothing, since a second load builds nothing.
  ~LibraryObjectsTest() override { OVC::Inner::LoadLibraryObjects(); }
};

TEST_F(LibraryObjectsTest, UnloadDestroysEveryObjectInTheReverseOrderOfItsBuilding) {
  // The executor is made on first use and so has no row in kLoadOrder. The second call checks that
  // asking again adds no second unload line.
  OVC::GetMessageLoopExecutor();
  OVC::GetMessageLoopExecutor();
  const std::vector<std::string> unload = Observe([] { OVC::Inner::UnloadLibraryObjects(); });

  // Registering "Dummy" makes the message-action registry first, so "Dummy" revokes itself before it goes;
  // the clock tick rate and the private folders have nothing to destroy.
  std::vector<std::string> registered;
  // Collects what has to be destroyed in the order it was made. At "Dummy" the registry goes in
  // first, so after the reversal "Dummy" stands before the registry it must revoke itself from.
  for (const std::string& row : kLoadOrder) {
    if (row == "Dummy") registered.push_back("message-action registry");
    if (row != "clock tick rate" && row != "own folders made private") registered.push_back(row);
  }
  std::reverse(registered.begin(), registered.end());
  // Made after every row of the load, the executor is the first to go; the line after it is the
  // last row, "class information OVC::OrvaneLibraryDelta".
  registered.insert(registered.begin(), "message-loop executor");
  EXPECT_EQ(unload, Prefixed("unload", registered));

  EXPECT_EQ(Observe([] { OVC::Inner::UnloadLibraryObjects(); }), std::vector<std::string>{})
      << "nothing is destroyed twice";
  // The load also reports the two rows that have nothing to destroy, and reports neither the
  // registry nor the executor, so the table is compared as it stands.
  EXPECT_EQ(Observe([] { OVC::Inner::LoadLibraryObjects(); }), Prefixed("load", kLoadOrder));
  EXPECT_EQ(Observe([] { OVC::Inner::LoadLibraryObjects(); }), std::vector<std::string>{}) << "nothing is built twice";
}

// The server pop-ups' rebuild interval is the clock manager's tick rate, read by its row of the load order and
// kept after unload, since nothing destroys it.
TEST_F(LibraryObjectsTest, TheClockTickRateIsReadAtLoadAndKept) {
  EXPECT_EQ(Gui::GetClockTickRate(), QN::clockManager.GetTicksPerSecond());
  OVC::Inner::UnloadLibraryObjects();
  EXPECT_EQ(Gui::GetClockTickRate(), QN::clockManager.GetTicksPerSecond());
  OVC::Inner::LoadLibraryObjects();
}

TEST_F(LibraryObjectsTest, TheSessionAttributeNamesExistFromLoadToUnload) {
  namespace Names = OVC::SessionAttributeNames;
  // The first round sees the names the test program loaded, the second those built anew after an
  // unload.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "as loaded" : "loaded again");
    EXPECT_EQ(Names::ComputerName, QN::UniString("ComputerName"));
    EXPECT_EQ(Names::UserPreferencesData, QN::UniString("UserPreferencesData"));
    EXPECT_EQ(Names::RevisionNumber, QN::UniString("RevisionNumber"));
    EXPECT_EQ(Names::TransactionCount, QN::UniString("TransactionCount"));
    OVC::Inner::UnloadLibraryObjects();
    OVC::Inner::LoadLibraryObjects();
  }
}

TEST_F(LibraryObjectsTest, TheMessageLoopExecutorIsOneObjectUntilUnload) {
  QN::Executor& first = OVC::GetMessageLoopExecutor();
  EXPECT_EQ(&OVC::GetMessageLoopExecutor(), &first);
  EXPECT_NE(dynamic_cast<OVCB::LowMessageLoopExecutor*>(&first), nullptr);
  // From here on `first` refers to a destroyed object and must not be used.
  const std::vector<std::string> unload = Observe([] { OVC::Inner::UnloadLibraryObjects(); });
  EXPECT_EQ(std::count(unload.begin(), unload.end(), "unload message-loop executor"), 1);
}

// Fails its first construction, then counts the objects that exist.
struct FailsOnce {
  // Never set back to true, so only the first construction in the process throws.
  static inline bool fail = true;
  static inline int alive = 0;
  FailsOnce() {
    // The throw comes before the count is raised, and an object whose constructor throws gets no
    // destructor call, so `alive` stays 0 after the failure.
    if (std::exchange(fail, false)) throw QN::OutOfMemoryException("no memory");
    ++alive;
  }
  ~FailsOnce() { --alive; }
};

// Initialized at compile time, so the holder is ready before any code runs; the object inside is
// made by the first Get. The text is the name the observer reports.
constinit OVC::Inner::FirstUseObject<FailsOnce> failsOnce("fails once");

TEST_F(LibraryObjectsTest, AFailedFirstUseIsTriedAgainAndTheObjectIsDestroyedOnce) {
  EXPECT_THROW(failsOnce.Get(), QN::OutOfMemoryException);
  EXPECT_EQ(FailsOnce::alive, 0);
  // The failed attempt must leave nothing behind for the unload. Across the test `alive` goes 0,
  // 1, 0; a second destruction would bring it to -1.
  FailsOnce& object = failsOnce.Get();
  EXPECT_EQ(&failsOnce.Get(), &object);
  EXPECT_EQ(FailsOnce::alive, 1);

  const std::vector<std::string> unload = Observe([] { OVC::Inner::UnloadLibraryObjects(); });
  EXPECT_EQ(unload.front(), "unload fails once") << "the last object made is destroyed first";
  EXPECT_EQ(std::count(unload.begin(), unload.end(), "unload fails once"), 1);
  EXPECT_EQ(FailsOnce::alive, 0);
}

// The message record's class information and the built-in action "Dummy" exist from load to unload, and the
// message-action registry with them; a load after an unload makes them again.
TEST_F(LibraryObjectsTest, TheMessageClassesAndTheActionRegistryExistFromLoadToUnload) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "as loaded" : "loaded again");
    EXPECT_EQ(OVC::ClientMail::classInfo.GetName(), QN::UniString("Mail"));
    EXPECT_EQ(OVC::ClientMail::classInfo.GetVersion(), QN::ClassVersion(1, 0));
    EXPECT_EQ(OVC::DummyAction::classInfo.GetName(), QN::UniString("DummyAction"));
    EXPECT_EQ(OVC::DummyAction::classInfo.GetVersion(), QN::ClassVersion(1, 0));
    const OVC::MailActionRef dummy = OVC::CreateMailAction("Dummy");
    EXPECT_NE(dynamic_cast<OVC::DummyAction*>(dummy.Get()), nullptr);
    // `dummy` still holds its action across the unload, so an action in a caller's hands does not
    // keep the registry.
    OVC::Inner::UnloadLibraryObjects();
    EXPECT_TRUE(OVC::MailActionRegistry::GetInstance().IsNull()) << "the library's reference went at unload";
    OVC::Inner::LoadLibraryObjects();
  }
}

TEST(UISettingsTest, ThePhotoSwitchIsOffUntilTheHostSetsIt) {
  EXPECT_FALSE(OVC::UISettings::UseUserPhotoOnUI());
  OVC::UISettings::SetUseUserPhotoOnUI(true);
  EXPECT_TRUE(OVC::UISettings::UseUserPhotoOnUI());
  // The switch is shared by the whole process, and the first check of this test relies on nobody
  // having left it on.
  OVC::UISettings::SetUseUserPhotoOnUI(false);
}

}  // namespace
