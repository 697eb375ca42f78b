/*
 * Checks that the resources compiled into the library can be found and read back with the expected
 * content. A shared fixture registers the library's description as a module and makes it active,
 * and the tests then look resources up in two ways: through that module's handle, or through
 * whichever module is active. Most tests run a table of expected rows against string lists,
 * alerts, dialog layouts, help entries, icons and pictures. Others compare pixels of decoded
 * pictures and of a rendered dialog. A changed text, size or item count in the resources therefore
 * needs the matching row changed here.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <Base/LibResources.hpp>
#include <OVCTest/DialogTest.hpp>
#include <RS/RSModuleScope.hpp>
#include <RS/ResourceManager.hpp>
#include <RodEruziri/NativeImage.hpp>
#include <RodEruziri/PanelPicture.hpp>
#include <VX/Alerts.hpp>
#include <VX/Icon.hpp>
#include <VX/ItemData.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/ResourceAccess.hpp>
#include <VX/Testing/Driver.hpp>

namespace {

// The library's resources registered as a module, the way the library's entry point registers them.
class LibResourcesTest : public OVCTest::DialogTest {
 protected:
  // The base fixture is set up first, because the module registration and the dialogs opened later
  // run on top of it. Registration must come before activation, since activation takes the handle
  // that registration returns.
  void SetUp() override {
    OVCTest::DialogTest::SetUp();
    // The handle is kept for the whole test: it goes to the explicit lookups, is compared with the
    // module recorded for an alert, and is needed again to remove the module.
    module_ = RSAddModule(OVC::Inner::MakeLibResourceDescription());
    // The value returned here is saved so that TearDown can put the earlier active module back,
    // which keeps one test's activation from leaking into the next.
    previous_ = RSSetActiveModule(module_);
  }
  // Undoes SetUp in reverse order. The previous module becomes active again before this one is
  // removed, so the active handle does not name a removed module, and the base fixture is torn
  // down last.
  void TearDown() override {
    RSSetActiveModule(previous_);
    RSRemoveModule(module_);
    OVCTest::DialogTest::TearDown();
  }

  // Handle of the registered library module, zero until SetUp stores the result of the
  // registration.
  int64_t module_ = 0;
  // Module that was active before the test, held only so that it can be restored.
  int64_t previous_ = 0;
};

// One expected string: the id of its list, its number within that list, and the text. List ids
// repeat over many rows, so a row is identified by the pair and not by the id alone.
struct StringCase {
  int32_t list;
  int32_t index;
  // Expected text exactly as stored. Placeholders such as %T, %ls and ^0 stay unfilled, and
  // leading or trailing blanks count, as in " [Denied]" and "SSC ".
  const char* text;
};

// Reads each row through RSGetIndString, which gets no module argument, so the lookup depends on
// the module that SetUp made active. A text must match character for character, including its \r\n
// line breaks.
TEST_F(LibResourcesTest, EveryStringListReadsBackItsTexts) {
  // The rows need not be sorted, and a list may be spread over several places: 32101 and 32160
  // both continue near the end. A few rows of 32160 occur twice with the same text, so a change to
  // one of those texts has to be made in both rows.
  const std::vector<StringCase> cases = {
      {32100, 24, "OK"},
      {32100, 25, "The email address is not specified.\r\nPlease enter the email address of the user."},
      {32100, 26, "The login name is not specified.\r\nPlease enter the login name of the user."},
      {32100, 27, "The first name is not specified.\r\nPlease enter the first name of the user."},
      {32100, 28, "The last name is not specified.\r\nPlease enter the last name of the user."},
      {32100, 29, "The password is not specified.\r\nPlease enter the password of the user."},
      {32100, 30, "Passwords do not match.\r\nPlease enter the passwords again."},
      {32100, 31, "Invalid login name.\r\nA user with this name already exists."},
      {32100, 37, "Communicating with Server..."},
      {32100, 38, "Please Wait..."},
      {32100, 39, "Generate Password"},
      {32100, 40, "The email address is not valid.\r\nPlease enter a valid email address for the user."},
      {32100, 45, "Project"},
      {32100, 46, "Action"},
      {32100, 47, "Size"},
      {32100, 48, "Time"},
      {32100, 53, "Memory"},
      {32100, 54, "CPU"},
      {32100, 56, "Server actions"},
      {32100, 58, "Data transferred"},
      {32100, 59, "Longest transaction"},
      {32100, 112, "pcs"},
      {32100, 113, "sec"},
      {32102, 1, "custom property"},
      {32102, 2, "permission"},
      {32102, 3, "permission set"},
      {32102, 4, "user"},
      {32102, 5, "role"},
      {32102, 6, "group"},
      {32102, 7, "project"},
      {32102, 8, "project category"},
      {32104, 1, "Create"},
      {32104, 2, "Colors"},
      {32104, 3, "New User Settings"},
      {32104, 4, "Enabled"},
      {32104, 5, "Disabled"},
      {32104, 6,
       "You have chosen not to be a Server Administrator. If you leave this checkbox unchecked, you will not be "
       "able to activate this setting for yourself later."},
      {32104, 7,
       "If you set your status to Disabled, you won't be able to log in to the server again, and you will not be "
       "able to enable your status later."},
      {32104, 8, "OK"},
      {32104, 9, "Cancel"},
      {31022, 2, "Open/Join Orvane Project (User: %ls)"},
      {31022, 13, "unsent changes"},
      {31023, 5,
       "You will remain joined into this project until you leave it, by using the Leave Orvane Project "
       "command."},
      {32006, 7, "Project Size"},
      {32007, 1, "14"},
      {32270, 2, "Import"},
      {32271, 2, "ovtravel"},
      {32026, 4, "Share this Project (User: %T)"},
      {32026, 5, "Share without Joining"},
      {31033, 1, "Close Project"},
      {31033, 2, "Close Project (Offline)"},
      {31033, 3, "Send & Save"},
      {31033, 4, "Save"},
      {31033, 5, "Do you want to send changes to the server \r\n^0 before closing?"},
      {31033, 6, "Do you want to save unsent changes \r\n^0 before closing?"},
      {31033, 7, "Save without Send"},
      {31033, 8, "Send & Save & Release All"},
      {31033, 9, "Send & Save without Release"},
      {31033, 10, "Do you want to send changes to the server of project \r\n^0 and Release All before closing?"},
      {31034, 1,
       "The server is currently offline. If you discard your changes now, you will not be able to continue work on "
       "this project offline.\r\n\r\nYou can access this project again when the server is online."},
      {32106, 1, "Searching for Velmo Servers..."},
      {32106, 2, "Select Velmo Server"},
      {32106, 3, "Delete %T from list"},
      {32106, 4, "Add More Velmo Servers..."},
      {32106, 5, " [Denied]"},
      {32106, 6, "All Available Velmo Servers"},
      {32106, 7, " [Offline]"},
      {32106, 8, "Warning"},
      {32106, 9, "You are unable to access %T. Do you want to delete %T from this list?"},
      {32106, 10, "Keep on list"},
      {32106, 11, "Delete from list"},
      {32106, 12, " [Checking]"},
      {32108, 1, "24:350:40"},
      {32108, 2, "Basic Network"},
      {32108, 3, "Resolve DNS"},
      {32108, 4, "Basic Communication"},
      {32108, 5, "Checking Routes to Server"},
      {32108, 6, "Orvane Communication"},
      {32108, 7, "Available"},
      {32108, 8, "Failed"},
      {32108, 9, "Testing"},
      {32108, 10, "Cancelled"},
      {32108, 11, "Details..."},
      {32108, 12, "%ls has failed"},
      {32108, 13, "Cancel Test"},
      {32108, 14, "Velmo Server:"},
      {32108, 15, "External"},
      {32108, 16, "Internal"},
      {32109, 1, "Velmo Server Link"},
      {32109, 2, "ovlink"},
      {32109, 3, "QNSM"},
      {32109, 4, "SSC "},
      {32111, 1, "Different user..."},
      {32111, 2, "Specify User"},
      {32111, 3, "Delete %ls from list"},
      {32112, 1, "No Server Found"},
      {32112, 2, "Add More Servers"},
      {32112, 3, "OK"},
      {32112, 4, "Browse"},
      {32113, 1, "To register a new User, you must first login as Server Administrator."},
      {32113, 2, "You need a Project Administrator's permission to create a Support Package"},
      {32115, 1, "More Options"},
      {32115, 2, "Retrieve %T's password by email..."},
      {32115, 3, "Create a new user account on %T..."},
      {32115, 4, "Invalid user name or password for ^0 on ^1"},
      {32101, 1, "General"},
      {32101, 2, "Users and Roles"},
      {32101, 3, "Backups"},
      {32101, 5, "OK"},
      {32101, 6, "Cancel"},
      {32101, 7, "Project Settings"},
      {32101, 9, "No Category"},
      {32101, 10, "New Category..."},
      {32101, 14, "Everyone"},
      {32101, 15, "Invalid project name.\r\nA project with this name already exists."},
      {32101, 16, "OK."},
      {32103, 1, "Access Right"},
      {32105, 1, "Custom"},
      {32170, 1, "Create Project Category"},
      {32170, 2, "Create"},
      {32170, 3, "New Category"},
      {32160, 1, "Not Filtered"},
      {32160, 2, "Timestamp"},
      {32160, 3, "User"},
      {32160, 4, "Action"},
      {32160, 5, "Comment"},
      {32160, 6,
       "Only the first %lu entries of the result can be displayed.\r\nPlease refine your search/selection to reduce "
       "the number of entries."},
      {32160, 7, "An error has occurred while saving file."},
      {32160, 8, "OK"},
      {32160, 9, "Warning"},
      {32160, 10, "Error"},
      {32160, 11, "Size"},
      {32160, 13, "%d minute ago"},
      {32160, 14, "%d minutes ago"},
      {32160, 15, "%d hour ago"},
      {32160, 16, "%d hours ago"},
      {32160, 17, "%d day ago"},
      {32160, 18, "%d days ago"},
      {32160, 19, "%d week ago"},
      {32160, 20, "%d weeks ago"},
      {32160, 21, "Select range to see related actions"},
      {32160, 22, "All"},
      {32160, 23, "More than 10 KB"},
      {32160, 24, "More than 100 KB"},
      {32160, 25, "More than 1 MB"},
      {32160, 26, "More than 10 MB"},
      {32160, 27, ": %.0f %s [Max: %.0f %s]\r\n"},
      {32160, 28, ": %.2f %s [Max: %.2f %s]\r\n"},
      {32190, 1, "Select Server (User: %ls)"},
      {31042, 1, "Optional Task: None"},
      {31042, 2, "Normal Priority"},
      {31042, 3, "High Priority"},
      {31042, 4, "All Users"},
      {31042, 5, "Add Comment to Log"},
      {31042, 6, "Add Comment to Log"},
      {31042, 7, "Send a message"},
      {31042, 8, "Comment"},
      {31042, 9, "Add"},
      {31042, 10, "Send"},
      {31042, 11, "Please choose recipient(s)!"},
      {32014, 1, "To:"},
      {32014, 2, "From:"},
      {32014, 3, "Delete"},
      {32014, 4, "Move to Completed"},
      {32014, 5, "Delete Message"},
      {32014, 6, "Received Message"},
      {32014, 7, "Sent Message"},
      {31050, 1, "Ownership Request"},
      {31050, 2, "Assignment Message"},
      {31050, 3, "Denied Request"},
      {31050, 4, "Cancel Pending Request"},
      {31050, 5, "Send"},
      {31050, 6, "Request"},
      {31050, 7, "Assign"},
      {32114, 1, "Message"},
      {32114, 2, "From:"},
      {32180, 1, "Send"},
      {32180, 2, "Load/Reload"},
      {32180, 3, "Receive"},
      {32180, 4, "Backup"},
      {32180, 5, "Rollback"},
      {32180, 6, "Join"},
      {32180, 7, "Leave"},
      {32180, 8, "Share"},
      {32180, 9, "Release"},
      {32180, 10, "Release All"},
      {32180, 11, "Reserve"},
      {32180, 12, "Comment"},
      {32180, 13, "Receive Info"},
      {32101, 19, "Time"},
      {32101, 20, "Name"},
      {32101, 21, "Status"},
      {32101, 22, "New Backup"},
      {32101, 24, "Create"},
      {32101, 25, "Rollback and overwrite"},
      {32101, 26, "Rollback as new"},
      {32101, 27, "Keep"},
      {32101, 28, "Delete"},
      {32101, 29, "Rename"},
      {32101, 30, "Create"},
      {32101, 31, "New Project Settings"},
      {32101, 33, "%s (%d)"},
      {32101, 8, "Add"},
      {32101, 11, "Default"},
      {32101, 12, "Custom"},
      {32101, 13, "Edit Custom Role..."},
      {32101, 17, "Name"},
      {32101, 18, "Role"},
      {32101, 32, " (Custom)"},
      {32160, 3, "User"},
      {32160, 4, "Action"},
      {32160, 11, "Size"},
      {32160, 12, "Time"},
  };
  for (const StringCase& c : cases) {
    // Adds the list and item to any failure message, for example "32106 #5", since the assertions
    // themselves sit on the same lines for every row.
    SCOPED_TRACE(std::to_string(c.list) + " #" + std::to_string(c.index));
    // Declared inside the loop so that each row starts from an empty string; a failed read cannot
    // pass by leaving the previous row's text in place.
    QN::UniString text;
    // These are EXPECT checks, so a wrong row is reported and the remaining rows still run.
    EXPECT_TRUE(RSGetIndString(text, c.list, c.index));
    EXPECT_EQ(text, QN::UniString(c.text));
  }
  // Starts with a text that is not empty, so the emptiness check below proves that the call really
  // overwrote it.
  QN::UniString missing = "not read";
  // The return value is left unchecked here; only the resulting text matters. Item 1 lies before
  // the lowest number the table has for list 32100, which is 24.
  RSGetIndString(missing, 32100, 1);  // items the lists do not give read as empty texts
  EXPECT_TRUE(missing.IsEmpty());
  // The rows for list 32106 run from 1 to 12, so 13 is one past the last of them, and here the
  // call itself must report failure.
  EXPECT_FALSE(RSGetIndString(missing, 32106, 13));
}

// One expected alert. The id is unique only among alerts: 32006 also names a string list, and
// 32025 also names a dialog, so the kind of lookup decides which resource is meant.
struct AlertCase {
  VX::ResourceId id;
  VX::AlertKind kind;
  const char* title;
  const char* message;
  const char* detail;
  // Texts by button position, with an empty string for a position that has no text. The gaps
  // matter: 32041 uses the first and third positions and leaves the second empty, while 32040
  // leaves the first empty.
  const char* buttons[3];
};

// Compares the stored alert data without showing anything, so message parameters such as %s are
// expected in their raw form. Filling them in is covered by the test that shows alert 32021.
TEST_F(LibResourcesTest, EveryAlertReadsBackItsTexts) {
  using VX::AlertKind;
  const std::vector<AlertCase> cases = {
      {32002,
       AlertKind::Warning,
       "Attention!",
       "Do you really want to overwrite this project?",
       "",
       {"Overwrite", "Cancel", ""}},
      {32003,
       AlertKind::Warning,
       "Warning!",
       "A role with this name already exists!",
       "Please choose another name.",
       {"OK", "", ""}},
      {31036,
       AlertKind::Error,
       "Cache File Opening Error",
       "Error occurred while opening the file: %s",
       "",
       {"OK", "", ""}},
      {31037,
       AlertKind::Error,
       "Cache File Writing Error",
       "Error occurred while writing the file: %s",
       "",
       {"OK", "", ""}},
      {31041, AlertKind::Error, "Message Deleting Error", "Error occurred while deleting Message", "", {"OK", "", ""}},
      {31049,
       AlertKind::Error,
       "Message Status Setting Error",
       "Error occurred while setting Message Status",
       "",
       {"OK", "", ""}},
      {32025,
       AlertKind::Warning,
       "Warning!",
       "This is an unsent message. Are you sure you want to close it?",
       "",
       {"OK", "Cancel", ""}},
      {32024,
       AlertKind::Error,
       "Error: User Has Logged Out",
       "You cannot reply to this message, because the user who sent it has left the Orvane Project and cannot "
       "receive messages.",
       "",
       {"OK", "", ""}},
      {32005, AlertKind::Error, "File Creating Error", "Error during file creation: %s", "", {"OK", "", ""}},
      {32006, AlertKind::Error, "Cache File Opening Error", "Error while opening the file: %s", "", {"OK", "", ""}},
      {32008, AlertKind::Error, "Cache File Writing Error", "Error while writing the file: %s", "", {"OK", "", ""}},
      {32013,
       AlertKind::Warning,
       "Warning!",
       "Cannot connect to Server.",
       "Please make sure the Velmo Server is running, you are connected to a network and you can access the Velmo "
       "Server through this network.",
       {"Try again", "Cancel", ""}},
      {32016,
       AlertKind::Warning,
       "Warning!",
       "A category with name \"%s\" already exists.",
       "Choose another name.",
       {"OK", "", ""}},
      {32017, AlertKind::Warning, "Warning!", "The selected %s has been removed from the Server.", "", {"OK", "", ""}},
      {32018, AlertKind::Error, "Error!", "The server cannot process your request.", "", {"OK", "", ""}},
      {32020,
       AlertKind::Warning,
       "Warning",
       "The server is not responding.",
       "Use the Network Diagnostic tool to troubleshoot and solve the problem.",
       {"Start Diagnostic", "Cancel", ""}},
      {32021,
       AlertKind::Warning,
       "Warning!",
       "Your client is not compatible with the selected server",
       "Server version: %s\r\nClient version: %s",
       {"OK", "", ""}},
      {32022,
       AlertKind::Warning,
       "Warning!",
       "A custom property with the name \"%s\" already exists.",
       "Choose another name.",
       {"OK", "", ""}},
      {32023,
       AlertKind::Warning,
       "Warning!",
       "The type of this server (module) does not meet the searching criteria.",
       "",
       {"OK", "", ""}},
      {32027,
       AlertKind::Warning,
       "Warning!",
       "You do not have Administrator access to this server.",
       "",
       {"OK", "", ""}},
      {32041,
       AlertKind::Warning,
       "Warning!",
       "Role changes will be applied the next time the User(s) join a project.",
       "To enforce role changes immediately, you can Force Leave the users from their Projects, but this means they "
       "will "
       "lose any unsent changes.",
       {"Apply Changes at next Join", "", "Force Leave Now"}},
      {32035,
       AlertKind::Warning,
       "Warning!",
       "The selected project has been locked into Traveling mode.\r\nAre you sure you want to unlock and open it?",
       "If you plan to import the Travel Pack later, we recommend that you do not unlock this project now. If you do, "
       "you will have to resolve the conflict between your local work and the data from the Travel Pack.",
       {"Unlock and Open", "Cancel", ""}},
      {32010,
       AlertKind::Warning,
       "Warning!",
       "Forcing Users to leave project will discard all their unsent changes on the client computer.",
       "",
       {"Force to Leave Project", "Cancel", ""}},
      {31012,
       AlertKind::Warning,
       "Wrong Project Name",
       "The Project Name is invalid!",
       "A project name may consist only of those characters that are allowed in file/folder names.\r\nPlease enter "
       "a valid Project Name!",
       {"OK", "", ""}},
      {32028, AlertKind::Error, "Error", "Impossible to create the project!", "", {"OK", "", ""}},
      {32030, AlertKind::Error, "Error", "Project Name already exists!", "", {"OK", "", ""}},
      {32031,
       AlertKind::Error,
       "Error",
       "A project with an identical name already exists on the new server. Please remove it before completing the "
       "migration.",
       "",
       {"OK", "", ""}},
      {32040,
       AlertKind::Warning,
       "Discard Changes",
       "You will now discard your changes.\r\n",
       "The next time you wish to work on this project, you must first open it online to download its latest state "
       "from the server.\r\nNo offline work on this project is possible until then.",
       {"", "Cancel", "Discard Changes Anyway"}},
  };
  for (const AlertCase& c : cases) {
    SCOPED_TRACE(c.id);
    // Looks in the given module by its handle, so this result does not rest on which module is
    // active.
    std::shared_ptr<const VX::AlertResource> alert = VX::ResourceAccess::FindAlert(c.id, module_);
    // Has to be an ASSERT because the next lines dereference the pointer. It leaves the test
    // function at the first missing alert, so later rows are not checked in that run.
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->kind, c.kind);
    EXPECT_EQ(alert->title, QN::UniString(c.title));
    EXPECT_EQ(alert->message, QN::UniString(c.message));
    EXPECT_EQ(alert->detail, QN::UniString(c.detail));
    // All three positions are compared, including the empty ones, so a text that moved to another
    // position fails. The message counts from one, so b = 2 is reported as button 3.
    for (size_t b = 0; b < 3; ++b) EXPECT_EQ(alert->buttons[b], QN::UniString(c.buttons[b])) << "button " << b + 1;
  }
}

// Shows an alert by id alone, which makes the lookup go through the active module, and then
// inspects what the test driver recorded about it.
TEST_F(LibResourcesTest, AlertShownFromTheActiveLibraryModuleFillsItsParameters) {
  // Has to come before the alert is raised: it announces alert 32021 and the answer 1, which the
  // call below must then return.
  VX::Testing::ExpectAlert(32021, 1);
  // The two strings go into the two %s of the stored detail text in order, so "13.0" becomes the
  // server version and "15.0" the client version. The remaining two parameters are null because
  // this alert has only two places to fill.
  EXPECT_EQ(VXResAlertParam(32021, "13.0", "15.0", nullptr, nullptr), 1);
  EXPECT_EQ(VX::Testing::GetAlerts()[0].detail, QN::UniString("Server version: 13.0\r\nClient version: 15.0"));
  // Shows that the alert came from the library's own module and not from another one that happens
  // to be registered.
  EXPECT_EQ(VX::Testing::GetAlerts()[0].module, module_);
}

// One expected dialog: its title, the number of its items, its grow type as a plain number, and
// the help anchor of the dialog itself. Anchors of single items are read separately through
// GetItemAnchor.
struct DialogCase {
  VX::ResourceId id;
  const char* title;
  short items;
  short grow;
  const char* anchor;
};

// Constructs each dialog for real instead of only reading its layout, so a row also proves that
// the dialog can be created from its resources.
TEST_F(LibResourcesTest, EveryDialogOpensWithItsTitleItemsAndHelpAnchor) {
  const std::vector<DialogCase> cases = {
      {32420, "Communicating with Server", 3, 0, "DLG_CommunicatingWSrvDialogId_Communicating_Server"},
      {32431, "Identify yourself", 11, 1, "DLG_IdentifyOnServerDialogId_Identify_yourself"},
      {32432, "Login", 12, 1, "DLG_ChooseServerDialogId_Login"},
      {32433, "Authentication Failed", 12, 1, "DLG_AuthenticationFailedDialogId"},
      {32434, "Administrator Login", 10, 1, "DLG_AdminPasswordDialogId"},
      {32435, "Warning!", 4, 3, "DLG_WarningDialogId"},
      {32436, "Add Velmo Server", 11, 1, "DLG_AddMoreServersDialogId"},
      {32437, "Users and Roles", 5, 3, "DLG_ID_UsersAndRolesDialogId"},
      {2615, "Choose Velmo Server", 5, 1, "DLG_2615_Select_Server"},
      {32500, "Troubleshoot Server Connection", 18, 3, "DLG_32500"},
      {32600, "Error Details", 8, 0, "DLG_32600"},
      {32028, "Message Sending Error", 3, 0, "DLG_32028"},
      {31042, "New Message", 12, 3, "DLG_31042"},
      {31058, "New Message", 12, 3, "DLG_31058"},
      {31043, "Users List", 3, 0, "DLG_31043"},
      {32000, "Open/Join Orvane Project", 13, 3, "DLG_32000"},
      {32004, "Join Project", 5, 0, "DLG_32004"},
      {31050, "Request", 9, 3, "DLG_31050"},
      {32360, "Edit Project Category", 4, 1, "DLG_32360"},
      {32762, "New Message", 6, 3, "DLG_32762"},
      {32330, "Edit Custom Role", 6, 3, "DLG_32330"},
      {32320, "Role Settings", 7, 3, "DLG_32320"},
      {32430, "Project Backup Schedule", 13, 0, "DLG_32430"},
      {32340, "Create Backup", 4, 1, "DLG_32340"},
      {32400, "Rollback", 8, 1, "DLG_32400"},
      {32759, "Project Log", 17, 3, "DLG_32759"},
      {32760, "Project Log", 23, 3, "DLG_32760"},
      {32761, "Project size history", 4, 1, "DLG_32761"},
      {32310, "User Settings", 31, 3, "DLG_UserSettingsDialogId_User_Settings"},
      {32025, "Share this Project", 21, 1, "DLG_32025"},
      {31040, "Close Project", 6, 1, "DLG_31040"},
      {31041, "Discard Changes (offline)", 4, 0, "DLG_31041"},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.id);
    // Passes the active-module constant where other tests pass the handle, so this also covers
    // resolution through the module activated in SetUp. The dialog is destroyed at the end of each
    // pass, before the next one is created.
    VX::ModalDialog dialog(VX::ActiveResModule, c.id);
    // An invalid dialog ends the test here, before its title and items are queried.
    ASSERT_TRUE(dialog.IsValid());
    EXPECT_EQ(dialog.GetTitle(), QN::UniString(c.title));
    EXPECT_EQ(dialog.GetItemCount(), c.items);
    EXPECT_EQ(dialog.GetGrowType(), c.grow);
    // The anchors follow no single pattern: some are built from the number, as in DLG_32500, and
    // others from words. They therefore have to be listed row by row and cannot be derived from
    // the id.
    EXPECT_EQ(dialog.GetAnchor(), QN::UniString(c.anchor));
  }
}

// Spot checks of item data in several dialogs, followed by the icons and tab pages they belong
// with. Item numbers passed to GetItemData count from one: dialog 32600 has 8 items, and its last
// one is read as item 8.
TEST_F(LibResourcesTest, ItemsCarryTheirTextsIconsAndToolTips) {
  VX::ModalDialog waiting(module_, 32420);
  EXPECT_EQ(waiting.GetItemData(1).text, QN::UniString("Communicating with Server..."));
  // The expected icon is a pair of id and module, so the item must refer to icon 31003 in this
  // library and not merely to the same number elsewhere.
  EXPECT_EQ(waiting.GetItemData(3).icon, VX::Icon(31003, module_));
  EXPECT_EQ(waiting.GetItemAnchor(2), QN::UniString("Button_0"));
  VX::ModalDialog failed(module_, 32433);
  // The empty brackets and the blank after them are part of the stored text and must be kept for
  // the comparison to hold.
  EXPECT_EQ(failed.GetItemData(4).text, QN::UniString("You have entered an invalid User name or Password for [] "));
  EXPECT_EQ(failed.GetItemData(10).toolTip, QN::UniString("Add New User"));
  VX::ModalDialog schedule(module_, 32430);
  // Numeric limits come from the layout as well, so these checks notice when a range is changed
  // there: 100 for item 5 and 3600 for item 8.
  EXPECT_EQ(schedule.GetItemData(5).maximum, 100);
  EXPECT_EQ(schedule.GetItemData(8).maximum, 3600);
  VX::ModalDialog diagnostic(module_, 32500);
  EXPECT_EQ(diagnostic.GetItemData(12).minimum, 5000);
  // Compares the whole flag value, not single bits. 0x89 has bits 0, 3 and 7 set, so any one bit
  // gained or lost makes this fail.
  EXPECT_EQ(diagnostic.GetItemData(13).flags, 0x89u);
  VX::ModalDialog error(module_, 32600);
  // The %hu is still in the text because reading item data does not fill in parameters.
  EXPECT_EQ(
      error.GetItemData(8).text,
      QN::UniString("Cannot connect to the server on our dedicated ports. A firewall or other software or hardware "
                    "appliance is blocking the traffic on the following port:  %hu. Please check your firewall "
                    "settings."));
  EXPECT_NE(VX::ResourceAccess::FindIcon(32509, module_), nullptr);
  // Only the width is pinned for these icons; the group that follows has its height checked too.
  for (VX::ResourceId icon : {31044, 31045, 31047, 31048, 31057}) {
    SCOPED_TRACE(icon);
    std::shared_ptr<const VX::ImageResource> resource = VX::ResourceAccess::FindIcon(icon, module_);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->width, 16);
  }
  // The ids jump from 1500 to 1503 because 1501 and 1502 are not provided, which is asserted
  // further down.
  for (VX::ResourceId icon : {1500, 1503, 1504, 1505, 1506, 1507, 1508, 1509, 1510, 1511}) {
    SCOPED_TRACE(icon);
    std::shared_ptr<const VX::ImageResource> resource = VX::ResourceAccess::FindIcon(icon, module_);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->width, 16);
    EXPECT_EQ(resource->height, 16);
  }
  VX::ModalDialog userSettings(module_, 32310);
  EXPECT_EQ(userSettings.GetItemData(14).toolTip,
            QN::UniString("User Picture: for best results, use an image of 100 (width) x 120 (height) pixels or "
                          "similar proportion."));
  EXPECT_EQ(userSettings.GetItemData(15).toolTip, QN::UniString("Global User Color: click to change..."));
  EXPECT_EQ(userSettings.GetItemData(23).toolTip, QN::UniString("Choose User's Role"));
  // Only presence is checked for these icons, so their sizes may change without touching this
  // test.
  for (VX::ResourceId icon : {30000, 30001, 32705, 32706, 32707, 32750, 32751, 32315, 32316}) {
    SCOPED_TRACE(icon);
    EXPECT_NE(VX::ResourceAccess::FindIcon(icon, module_), nullptr);
  }
  VX::ModalDialog projectLog(module_, 32760);
  EXPECT_EQ(projectLog.GetItemData(21).icon, VX::Icon(2210, module_));
  EXPECT_EQ(projectLog.GetItemData(22).text, QN::UniString("Select date range based on file size history"));
  // Asserts absence: a lookup of an id the module does not hold gives a null pointer. Adding an
  // icon under one of these two numbers means changing this line.
  for (VX::ResourceId unused : {1501, 1502}) EXPECT_EQ(VX::ResourceAccess::FindIcon(unused, module_), nullptr);
  // The users pages: the second generation's fills the users-and-roles tab area (400 x 325).
  struct PageCase {
    VX::ResourceId id;
    const char* title;
    int width;
    int height;
    size_t items;
  };
  // Each element names PageCase because the type of a braced list in a range-based for has to be
  // deduced from its elements.
  for (const PageCase& c : {PageCase{32230, "Users and Roles", 400, 325, 10}, PageCase{32205, "Users", 400, 194, 4}}) {
    SCOPED_TRACE(c.id);
    // The layout is read as data and not opened as a dialog, since these pages are of the tab page
    // kind and not windows of their own.
    std::shared_ptr<const VX::DialogResource> layout = VX::ResourceAccess::FindDialog(c.id, module_);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->kind, VX::PanelKind::TabPage);
    EXPECT_EQ(layout->title, QN::UniString(c.title));
    EXPECT_EQ(layout->width, c.width);
    EXPECT_EQ(layout->height, c.height);
    EXPECT_EQ(layout->items.size(), c.items);
  }
  VX::ModalDialog share(module_, 32025);
  EXPECT_EQ(share.GetItemData(1).toolTip, QN::UniString("Share and Join"));
  EXPECT_EQ(share.GetItemData(11).text, QN::UniString("Enable access of all users of server with their default roles"));
  EXPECT_EQ(share.GetItemData(15).text, QN::UniString("Replace Linked libraries with Server Libraries automatically"));
  VX::ModalDialog close(module_, 31040);
  // The doubled ampersand is expected exactly as stored in the item. The string list 31033 holds a
  // similar text with a single ampersand, so the two must not be swapped.
  EXPECT_EQ(close.GetItemData(1).text, QN::UniString("Send && Save"));
  EXPECT_EQ(close.GetItemData(3).text, QN::UniString("Discard Changes"));
  VX::ModalDialog sendingError(module_, 32028);
  EXPECT_EQ(sendingError.GetItemData(2).text, QN::UniString("Do not show again!"));
  EXPECT_EQ(sendingError.GetItemData(3).text, QN::UniString("Error occurred while sending Message."));
}

// The message form's two layouts are the same twelve items; only the window kind differs.
TEST_F(LibResourcesTest, BothMessageFormLayoutsHoldTheSameItems) {
  // The two ids give the two layouts of the form, 31042 as a modal dialog and 31058 as a palette.
  // An edit to one layout has to be repeated in the other or the comparison below fails.
  const std::shared_ptr<const VX::DialogResource> modal = VX::ResourceAccess::FindDialog(31042, module_);
  const std::shared_ptr<const VX::DialogResource> palette = VX::ResourceAccess::FindDialog(31058, module_);
  ASSERT_NE(modal, nullptr);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(modal->kind, VX::PanelKind::Modal);
  EXPECT_EQ(palette->kind, VX::PanelKind::Palette);
  EXPECT_EQ(modal->width, 300);
  EXPECT_EQ(modal->height, 286);
  // Equal sizes are required before the loop, because it walks the modal layout's items and uses
  // the same index on the palette.
  ASSERT_EQ(palette->items.size(), modal->items.size());
  for (size_t i = 0; i < modal->items.size(); ++i) {
    // Adds one so that the trace shows the item number used elsewhere, while the vector itself
    // counts from zero.
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(palette->items[i].kind, modal->items[i].kind);
    EXPECT_EQ(palette->items[i].rect, modal->items[i].rect);
    EXPECT_EQ(palette->items[i].text, modal->items[i].text);
  }
  // Index 7 is item 8. With left 10 and width 280 it ends at 290, which leaves the same margin of
  // 10 on both sides of the 300 wide form.
  EXPECT_EQ(modal->items[7].rect, VX::Rect::FromSize(10, 70, 280, 90));
  EXPECT_EQ(modal->items[5].text, QN::UniString("Please choose recipient(s)!"));
  // Help is a separate resource found under the dialog's id, so it has to exist for each of the
  // two layouts even though their items are the same.
  for (VX::ResourceId id : {31042, 31058}) {
    SCOPED_TRACE(id);
    std::shared_ptr<const VX::HelpResource> help = VX::ResourceAccess::FindHelp(id, module_);
    ASSERT_NE(help, nullptr);
    ASSERT_EQ(help->items.size(), 1u);
    // Help entries carry the number of the item they describe: the first and only entry belongs to
    // item 11, so the position in this list says nothing about the item.
    EXPECT_EQ(help->items[0].index, 11);
    EXPECT_EQ(help->items[0].tooltip, QN::UniString("Switch between Mail and Comment"));
  }
}

// Expected pixel size of one picture, checked against both the resource record and the decoded
// image.
struct PictureCase {
  int32_t id;
  int width;
  int height;
};

// Reads each picture in two independent ways, once as a resource record with its stated size and
// once decoded as PNG. A record whose size disagrees with its image data fails even if one of the
// two is right.
TEST_F(LibResourcesTest, EveryPictureReadsAsAnImageOfItsSize) {
  const std::vector<PictureCase> cases = {
      {1001, 100, 120}, {1002, 9, 9},     {1100, 220, 235}, {1101, 220, 235}, {1110, 235, 234}, {1111, 235, 234},
      {1120, 290, 250}, {1121, 290, 250}, {1130, 235, 215}, {1131, 235, 215}, {1140, 210, 205}, {1141, 210, 205},
      {1150, 230, 225}, {1151, 230, 225}, {1200, 64, 64},   {1201, 64, 64},   {1202, 75, 75}};
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.id);
    std::shared_ptr<const VX::ImageResource> resource = VX::ResourceAccess::FindPicture(c.id, module_);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->width, c.width);
    EXPECT_EQ(resource->height, c.height);
    // Decodes the image data itself from the same module and id, so this also fails when the data
    // cannot be read as a PNG of the expected size.
    const RodEruziri::NativeImage image =
        RodEruziri::NativeImage::FromResource(module_, c.id, RodEruziri::ImageFormat::PNG);
    EXPECT_EQ(image.GetWidth(), c.width);
    EXPECT_EQ(image.GetHeight(), c.height);
  }
}

// The read-message palette: its layout, the reply icon and tooltip, and the delete pop-up button.
TEST_F(LibResourcesTest, TheReadMessagePaletteLayoutHoldsItsItems) {
  const std::shared_ptr<const VX::DialogResource> palette = VX::ResourceAccess::FindDialog(31046, module_);
  ASSERT_NE(palette, nullptr);
  EXPECT_EQ(palette->kind, VX::PanelKind::Palette);
  EXPECT_EQ(palette->width, 280);
  EXPECT_EQ(palette->height, 267);
  EXPECT_EQ(palette->title, QN::UniString("Received Message"));
  // Must stop the test on a mismatch, because index 12 below is the last valid one in a list of
  // 13.
  ASSERT_EQ(palette->items.size(), 13u);
  EXPECT_EQ(palette->items[1].rect, VX::Rect::FromSize(246, 5, 28, 22));
  EXPECT_EQ(palette->items[8].rect, VX::Rect::FromSize(200, 188, 70, 24));
  EXPECT_EQ(palette->items[11].text, QN::UniString("Move to Completed"));
  // Starts at 254 and is 16 wide, so it ends at 270, the same right edge as the item at index 8,
  // which starts at 200 and is 70 wide.
  EXPECT_EQ(palette->items[12].rect, VX::Rect::FromSize(254, 232, 16, 24));
  std::shared_ptr<const VX::HelpResource> help = VX::ResourceAccess::FindHelp(31046, module_);
  ASSERT_NE(help, nullptr);
  ASSERT_EQ(help->items.size(), 1u);
  // The tooltip is tied to item 9 by number, so inserting an item before it in the layout means
  // renumbering this entry as well.
  EXPECT_EQ(help->items[0].index, 9);
  EXPECT_EQ(help->items[0].tooltip, QN::UniString("Reply"));
}

// The bubble's designs are told apart by their pictures, so a wrong design shows in a test.
TEST_F(LibResourcesTest, BubbleDesignsDrawDifferentPictures) {
  // Size cannot tell 1110 from 1111, as both are 235 x 234, so the content has to be compared. The
  // pixel at (5, 5) lies inside all three pictures and must differ between the first one and each
  // of the other two.
  const RodEruziri::NativeImage first =
      RodEruziri::NativeImage::FromResource(module_, 1110, RodEruziri::ImageFormat::PNG);
  const RodEruziri::NativeImage high =
      RodEruziri::NativeImage::FromResource(module_, 1111, RodEruziri::ImageFormat::PNG);
  const RodEruziri::NativeImage other =
      RodEruziri::NativeImage::FromResource(module_, 1130, RodEruziri::ImageFormat::PNG);
  EXPECT_NE(first.GetPixel(5, 5), high.GetPixel(5, 5));
  EXPECT_NE(first.GetPixel(5, 5), other.GetPixel(5, 5));
}

// The login dialog's picture shows its items at the layout's rectangles: the OK button at (233, 180), 70 x 24.
TEST_F(LibResourcesTest, TheLoginDialogsPictureShowsTheOkButtonAtItsRectangle) {
  // The dialog is built from the layout and drawn into an image in memory, so positions can be
  // checked by reading pixels.
  VX::ModalDialog login(module_, 32432);
  const RodEruziri::NativeImage picture = RodEruziri::RenderPanel(login);
  // The size must hold before any pixel is read, because all coordinates below are fixed numbers
  // within a 320 x 216 picture.
  ASSERT_EQ(picture.GetWidth(), 320);
  ASSERT_EQ(picture.GetHeight(), 216);
  // The background colour the renderer uses for the panel, assembled from its three components, so
  // the test follows when that constant changes.
  const Gfx::Color face(RodEruziri::kPictureFace[0], RodEruziri::kPictureFace[1], RodEruziri::kPictureFace[2]);
  // Samples the frame colour from the button's leftmost column, x = 233, at half its height: 180 +
  // 12 = 192.
  const Gfx::Color frame = picture.GetPixel(233, 192);
  // Without this difference the edge and outside checks below could not tell the frame from the
  // background.
  EXPECT_NE(frame, face);
  // Points on the other edges. The last column is 233 + 70 - 1 = 302 and the last row is 180 + 24
  // - 1 = 203; the top row is sampled near both ends, at x = 240 and x = 296.
  for (const VX::Point& edge : {VX::Point{302, 192}, VX::Point{240, 180}, VX::Point{240, 203}, VX::Point{296, 180}}) {
    SCOPED_TRACE(std::to_string(edge.x) + ", " + std::to_string(edge.y));
    EXPECT_EQ(picture.GetPixel(edge.x, edge.y), frame);
  }
  // The points one pixel beyond each side: 232 and 303 across, 179 and 204 down. Together with the
  // edge points they fix the rectangle exactly, so a button shifted or resized by one pixel fails.
  for (const VX::Point& outside :
       {VX::Point{232, 192}, VX::Point{303, 192}, VX::Point{240, 179}, VX::Point{240, 204}}) {
    SCOPED_TRACE(std::to_string(outside.x) + ", " + std::to_string(outside.y));
    EXPECT_EQ(picture.GetPixel(outside.x, outside.y), face);
  }
  // Inside the frame, the button's face differs from both, and its text "OK" is drawn in the middle.
  EXPECT_NE(picture.GetPixel(236, 183), frame);
  EXPECT_NE(picture.GetPixel(236, 183), face);
  bool inked = false;
  // Searches a window around the button's centre at about (268, 192) for one dark pixel, with red
  // below 100. Asking for any pixel in the window and not for a certain one keeps the check
  // independent of the exact letter shapes. Both loop conditions test the flag, so the search ends
  // at the first hit.
  for (int x = 261; x < 275 && !inked; ++x) {
    for (int y = 185; y < 200 && !inked; ++y) inked = picture.GetPixel(x, y).GetRed() < 100;
  }
  EXPECT_TRUE(inked);
}

// The General pages of the project settings: 32201 is 32200 without the path, whose items lie below its
// visible area.
TEST_F(LibResourcesTest, TheGeneralPagesHoldTheirItemsWithinTheirSize) {
  struct PageCase {
    VX::ResourceId id;
    int height;
    short items;
    // Numbers of the items that must start at or below the page's height; empty when every item
    // starts within the page.
    std::vector<short> hiddenBelow;
  };
  // Page 32201 has as many items as 32200 but is 102 high instead of 156, and its items 7 and 8
  // are the ones pushed out of view.
  const std::vector<PageCase> cases = {{32200, 156, 9, {}}, {32201, 102, 9, {7, 8}}, {32220, 156, 13, {}}};
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.id);
    const std::shared_ptr<const VX::DialogResource> page = VX::ResourceAccess::FindDialog(c.id, module_);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->title, QN::UniString("General"));
    EXPECT_EQ(page->width, 400);
    EXPECT_EQ(page->height, c.height);
    // The cast avoids comparing a signed count with the unsigned size.
    ASSERT_EQ(page->items.size(), static_cast<size_t>(c.items));
    EXPECT_EQ(page->items[2].kind, VX::ItemKind::UserControl);
    // In the layout an icon is a bare id, unlike the id and module pair that an opened dialog
    // returns. That this icon exists in the module is checked after the loop.
    EXPECT_EQ(page->items[2].icon, 31002);
    for (const VX::ItemResource& item : page->items) {
      // Looks the item up by the number it carries and not by its place in the vector.
      const bool below = std::find(c.hiddenBelow.begin(), c.hiddenBelow.end(), item.index) != c.hiddenBelow.end();
      // Works in both directions: a listed item must start at or below the page height, and an
      // unlisted one must start above it. On 32201 a top of 102 or more is required for items 7
      // and 8 and fails for the others. Only the top edge is considered.
      EXPECT_EQ(item.rect.GetTop() >= c.height, below) << "item " << item.index;
    }
  }
  for (VX::ResourceId icon : {9205, 9206, 9207, 31002}) {
    SCOPED_TRACE(icon);
    EXPECT_NE(VX::ResourceAccess::FindIcon(icon, module_), nullptr);
  }
}

}  // namespace
