/*
 * Runs the user settings dialog against a simulated server and checks its controls, the User
 * record it edits and, after a store, the server's copy. A test opens a world from the shared
 * builder, reads a user, announces the alerts and file or colour choices to come, and runs the
 * dialog with a script as the user. The dialog works on the caller's record: the administrator
 * boxes and the status popup change it at once, so those changes outlast Cancel, while the server
 * sees a record only when it is stored. Loops reset the recorded alerts or reopen the world so
 * that cases stay independent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <IO/FileSystem.hpp>
#include <IO/Location.hpp>
#include <OVCTest/FileText.hpp>
#include <OVCTest/ScopedLogCapture.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/Exceptions.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/Thread.hpp>
#include <RodEruziri/NativeImage.hpp>
#include <VX/ListBox.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "ManagementCore/UserRepositoryManager.hpp"
#include "ManagementWorldTest.hpp"
#include "Messaging/UserUtils.hpp"
#include "UserInterface/UserSettingsDialog.hpp"

namespace {

using Orvane::Server::ManagementTool::Core::ServerConnectionManager;
using Orvane::Server::ManagementTool::Core::UserRepositoryManager;
using Orvane::Server::ManagementTool::GUI::UserSettingsDialog;
using VX::Testing::DialogDriver;
using User = Orvane::Server::Management::V2::User;
using D = UserSettingsDialog;

// srv1 with the administrator anna, the user ben (two properties, the default role "Drafter") and the roles
// "Viewer", "drafter" and "Architect".
ServerSim::World::Builder Server() {
  // Returns the builder unbuilt so that a test can add projects, sessions or users. Calls such as
  // Administrator or Property apply to the user added last. The roles and properties are added out
  // of order, and "drafter" is in lower case, so that the dialog's sorting shows: Architect,
  // drafter, Viewer ignores case, while byte order would put drafter last.
  ServerSim::World::Builder builder;
  builder.Server("srv1", 5678)
      .Module(14)
      .Role("Viewer")
      .Role("drafter")
      .Role("Architect")
      .CustomProperty("Office")
      .CustomProperty("Desk")
      .User("anna", "pw")
      .FullName("Anna", "Admin")
      .Email("anna@example.com")
      .Administrator()
      .ProjectManager()
      .User("ben", "secret")
      .FullName("Ben", "Builder")
      .Email("ben@example.com")
      .Property("Office", "North")
      .Property("Desk", "7")
      .DefaultRole("drafter");
  return builder;
}

// The monitoring cache of an existing account's recent actions goes to a temporary data folder.
class UserSettingsDialogTest : public OVCTest::ManagementWorldTest {
 protected:
  // The root must point to the temporary folder before a dialog opens, because an existing
  // account's view makes its cache below it.
  void SetUp() override {
    OVCTest::ManagementWorldTest::SetUp();
    IO::fileSystem.SetSpecialLocationRoot(IO::LocationFromPath(QN::UniString(data_.Path().string())));
  }
  void TearDown() override {
    // The root is shared by the whole process. Left as it is, it would still name a folder owned
    // by this fixture, or by a test that set its own, after that owner is gone.
    IO::fileSystem.SetSpecialLocationRoot(IO::Location());
    OVCTest::ManagementWorldTest::TearDown();
  }

  // Fetches a fresh record on each call. Loops rely on this to drop what an earlier case changed
  // in its record without storing it. An unknown login is reported, and a default User is
  // returned.
  User Read(const char* login) {
    User user;
    EXPECT_TRUE(
        ServerConnectionManager::GetInstance().GetUserManager()->FindUserByLoginName(QN::UniString(login), user));
    return user;
  }
  // The returned reference points into server_, which keeps the server's state alive for the
  // caller. The next call replaces that state, so an earlier reference must not be used after it.
  const ServerSim::User& Stored(const char* login) {
    server_ = World().GetServer("srv1");
    const auto& users = server_->users.users;
    auto found = std::find_if(users.begin(), users.end(),
                              [&](const ServerSim::User& u) { return u.login == QN::UniString(login); });
    EXPECT_NE(found, users.end());
    return *found;
  }
  // Runs the dialog on `user` with `steps` as the user's actions; returns what Invoke returned.
  bool Run(User& user, D::DialogType type, D::EditedUserType edited, D::EditorType editor,
           const VX::Testing::Script& steps) {
    // The script has to be registered first, since Invoke does not return until the dialog has
    // closed. The dialog gets a pointer to `user`, so its changes are in the caller's record
    // afterwards.
    VX::Testing::OnDialog(D::kDialogId, steps);
    D dialog(type, edited, editor, &user, nullptr);
    return dialog.Invoke();
  }
  // Opens the account as somebody else's, edited by an administrator, which keeps the own-account
  // warnings out of the way.
  bool RunExisting(User& user, const VX::Testing::Script& steps) {
    return Run(user, D::UserSettings, D::OtherAccount, D::AdministratorEditor, steps);
  }
  bool Store(User& user) { return ServerConnectionManager::GetInstance().GetUserManager()->UpdateUser(user); }
  // Has to be called before the step that raises the message. The alert is recognised by its text
  // and answered with 1.
  void ExpectMessage(const char* part) { VX::Testing::ExpectRunTimeAlert(QN::UniString(part), 1); }

  OVCTest::TempFolder data_;
  std::optional<ServerSim::Server> server_;
};

// OK as the modal loop handles it: whether the dialog accepted the close.
bool Confirm(DialogDriver& d) { return static_cast<VX::ModalDialog&>(d.GetPanel()).SendCloseRequest(VX::kAccept); }

// Gives a set of entries that passes all the checks, so that a case can spoil just the fields it
// is about.
void FillNewAccount(DialogDriver& d) {
  d.SetText(D::kLoginEdit, QN::UniString("cleo"));
  d.SetText(D::kPasswordEdit, QN::UniString("pw1"));
  d.SetText(D::kVerifyEdit, QN::UniString("pw1"));
  d.SetText(D::kFirstNameEdit, QN::UniString("Cleo"));
  d.SetText(D::kLastNameEdit, QN::UniString("Carver"));
  d.SetText(D::kEmailEdit, QN::UniString("cleo@example.com"));
}

// Each case spoils a valid form, tries to confirm it and expects a single message, although some
// cases contain two errors.
TEST_F(UserSettingsDialogTest, ConfirmingShowsOnlyTheFirstFailingCheck) {
  Open(Server().Build());
  struct Case {
    const char* name;
    std::function<void(DialogDriver&)> change;
    const char* message;
  };
  // The cases with two errors fix the order of the checks: a missing last name, a missing password
  // and differing passwords are each reported ahead of a missing e-mail address.
  const std::vector<Case> cases = {
      {"no login", [](DialogDriver& d) { d.SetText(D::kLoginEdit, QN::UniString()); },
       "The login name is not specified."},
      {"no last name and no e-mail",
       [](DialogDriver& d) {
         d.SetText(D::kLastNameEdit, QN::UniString());
         d.SetText(D::kEmailEdit, QN::UniString());
       },
       "The last name is not specified."},
      {"no first name", [](DialogDriver& d) { d.SetText(D::kFirstNameEdit, QN::UniString()); },
       "The first name is not specified."},
      {"no password",
       [](DialogDriver& d) {
         // Both fields are emptied so that they still match, which leaves the missing password as
         // the one error.
         d.SetText(D::kPasswordEdit, QN::UniString());
         d.SetText(D::kVerifyEdit, QN::UniString());
       },
       "The password is not specified."},
      {"passwords differ", [](DialogDriver& d) { d.SetText(D::kPasswordEdit, QN::UniString("pw2")); },
       "Passwords do not match."},
      {"no password and no e-mail",
       [](DialogDriver& d) {
         d.SetText(D::kPasswordEdit, QN::UniString());
         d.SetText(D::kVerifyEdit, QN::UniString());
         d.SetText(D::kEmailEdit, QN::UniString());
       },
       "The password is not specified."},
      {"passwords differ and no e-mail",
       [](DialogDriver& d) {
         d.SetText(D::kPasswordEdit, QN::UniString("pw2"));
         d.SetText(D::kEmailEdit, QN::UniString());
       },
       "Passwords do not match."},
      {"no e-mail", [](DialogDriver& d) { d.SetText(D::kEmailEdit, QN::UniString()); },
       "The email address is not specified."},
      {"a login another user has", [](DialogDriver& d) { d.SetText(D::kLoginEdit, QN::UniString("ben")); },
       "A user with this name already exists."},
      {"an invalid e-mail", [](DialogDriver& d) { d.SetText(D::kEmailEdit, QN::UniString("cleo@")); },
       "The email address is not valid."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    User user;
    user.SetId("NEW-ID");
    ExpectMessage(c.message);
    EXPECT_FALSE(Run(user, D::NewUserSettings, D::OtherAccount, D::AdministratorEditor, [&](DialogDriver& d) {
      FillNewAccount(d);
      c.change(d);
      // Confirm returns whether the close was accepted, which a click on OK would not tell. The
      // dialog is still open after the refusal, so the script has to cancel it.
      EXPECT_FALSE(Confirm(d));
      if (std::string(c.name) == "an invalid e-mail") {
        EXPECT_EQ(d.Focus(), D::kEmailEdit);
      }
      d.Click(D::kCancelButton);
    }));
    ASSERT_EQ(VX::Testing::GetAlerts().size(), 1u);
    // Clears the recorded alerts; otherwise the count of one would fail from the second case on.
    VX::Testing::Reset();
    EXPECT_TRUE(user.GetEmail().IsEmpty()) << "the address is stored only once every check passed";
  }
}

TEST_F(UserSettingsDialogTest, ANewAccountOpensForCreationWithTheFirstRoleAndWithoutTheActions) {
  Open(Server().Build());
  User user;
  user.SetId("NEW-ID");
  Read("anna");  // the management worker, which stays, runs
  // Counted after the read, so that the management worker is included and any increase inside the
  // dialog would come from the dialog.
  const uint32_t threads = QN::Thread::CountRunning();
  EXPECT_TRUE(Run(user, D::NewUserSettings, D::OtherAccount, D::AdministratorEditor, [&](DialogDriver& d) {
    EXPECT_EQ(QN::Thread::CountRunning(), threads) << "no worker for a new account";
    EXPECT_EQ(d.Title().ToUtf8(), "New User Settings");
    EXPECT_EQ(d.Text(D::kOkButton).ToUtf8(), "Create");
    EXPECT_TRUE(d.IsEnabled(D::kLoginEdit));
    // Popup items count from one while the vector counts from zero: selected item 1 is element 0,
    // Architect.
    EXPECT_EQ(d.SelectedPopUpItem(D::kRolePopup), 1);
    EXPECT_EQ(d.PopUpItems(D::kRolePopup)[0].text.ToUtf8(), "Architect");
    EXPECT_FALSE(d.IsVisible(D::kActionsCaption));
    EXPECT_FALSE(d.IsVisible(D::kActionsList));
    // With the actions caption and list hidden, the panel is shorter by 18 and 112, which leaves
    // 512.
    EXPECT_EQ(d.GetPanel().GetClientHeight(), 642 - 18 - 112);
    const auto rows = d.Rows(D::kPropertyList);
    ASSERT_EQ(rows.size(), 2u);
    // The server defines Office before Desk, so this order comes from sorting. Both properties are
    // listed although the new user has no values yet.
    EXPECT_EQ(rows[0].texts[0].ToUtf8(), "Desk");
    EXPECT_EQ(rows[1].texts[0].ToUtf8(), "Office");
    EXPECT_TRUE(rows[0].texts[1].IsEmpty());
    FillNewAccount(d);
    // Typed characters join the text already there: " x" after "cleo" leaves "cleox", because the
    // space is refused and the x is taken.
    d.Type(D::kLoginEdit, QN::UniString(" x"));
    d.Click(D::kOkButton);
  }));
  EXPECT_EQ(user.GetLoginName().ToUtf8(), "cleox") << "a typed space is refused";
  // The script does not touch the popup, so this shows that the preselected first role is written
  // to the record on creation.
  ASSERT_FALSE(user.GetDefaultRole().IsNull());
  EXPECT_EQ(user.GetDefaultRole()->GetName().ToUtf8(), "Architect");
  EXPECT_EQ(user.GetEmail().ToUtf8(), "cleo@example.com");
}

TEST_F(UserSettingsDialogTest, ANonAdministratorSeesAnotherAccountWithoutItsLoginAndCannotChangeIt) {
  Open(Server().Build());
  User ben = Read("ben");
  Run(ben, D::UserSettings, D::OtherAccount, D::OtherEditor, [](DialogDriver& d) {
    // Relies on the items of the login part having consecutive numbers; an item numbered in
    // between would be expected to be hidden as well.
    for (short item = D::kTopSeparator; item <= D::kSendPasswordCheck; ++item) {
      SCOPED_TRACE(item);
      EXPECT_FALSE(d.IsVisible(item));
    }
    for (short item : {D::kBrowseButton, D::kFirstNameEdit, D::kLastNameEdit, D::kEmailEdit, D::kColorSwatch,
                       D::kRolePopup, D::kServerAdministratorCheck, D::kProjectAdministratorCheck}) {
      SCOPED_TRACE(item);
      EXPECT_FALSE(d.IsEnabled(item));
    }
    EXPECT_FALSE(d.IsVisible(D::kPropertyValueEdit));
    // With the login part hidden, what lies below it moves up, so the separator ends near the top
    // of the panel.
    EXPECT_EQ(d.RectOf(D::kMiddleSeparator).GetTop(), 10);
    EXPECT_EQ(d.SelectedPopUpItem(D::kRolePopup), 2) << "ben's default role among Architect, drafter, Viewer";
    d.Click(D::kCancelButton);
  });
}

TEST_F(UserSettingsDialogTest, TheAdministratorBoxesCascadeAndWarnOnTheEditorsOwnAccount) {
  Open(Server().Build());
  UserRepositoryManager manager;
  struct Case {
    const char* name;
    short box;
    std::vector<short> answers;  // of the own-account warnings, in order
    bool server;
    bool project;
  };
  // A Server Administrator is also a Project Administrator. Clearing the server box therefore
  // leaves the project box ticked, while clearing the project box clears both. Answer 2 to the
  // warning keeps everything as it was.
  const std::vector<Case> cases = {
      {"clearing Server Administrator, cancelled", D::kServerAdministratorCheck, {2}, true, true},
      {"clearing Server Administrator, confirmed", D::kServerAdministratorCheck, {1}, false, true},
      {"clearing Project Administrator, cancelled", D::kProjectAdministratorCheck, {2}, true, true},
      {"clearing Project Administrator, confirmed", D::kProjectAdministratorCheck, {1}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    User anna = Read("anna");
    // Clearing Project Administrator is expected to give this warning too, and once only, because
    // it takes the Server Administrator right along with it.
    for (short answer : c.answers)
      VX::Testing::ExpectRunTimeAlert(QN::UniString("not to be a Server Administrator"), answer);
    Run(anna, D::UserSettings, D::OwnAccount, D::AdministratorEditor, [&](DialogDriver& d) {
      EXPECT_TRUE(d.IsChecked(D::kServerAdministratorCheck));
      EXPECT_TRUE(d.IsChecked(D::kProjectAdministratorCheck));
      d.Click(c.box);
      EXPECT_EQ(d.IsChecked(D::kServerAdministratorCheck), c.server);
      EXPECT_EQ(d.IsChecked(D::kProjectAdministratorCheck), c.project);
      d.Click(D::kCancelButton);
    });
    // The membership is asked for the record the dialog edited. It matches the boxes although the
    // dialog was cancelled, since a click changes the record at once. The next case reads anna
    // again and finds both rights in place.
    auto session = ServerConnectionManager::GetInstance().GetUserManager();
    EXPECT_EQ(session->IsServerAdministrator(anna), c.server);
    EXPECT_EQ(session->IsProjectAdministrator(anna), c.project);
    VX::Testing::Reset();
  }
  // Ticking Server Administrator on another account ticks Project Administrator too, without a warning.
  User ben = Read("ben");
  Run(ben, D::UserSettings, D::OtherAccount, D::AdministratorEditor, [](DialogDriver& d) {
    d.Click(D::kServerAdministratorCheck);
    EXPECT_TRUE(d.IsChecked(D::kProjectAdministratorCheck));
    d.Click(D::kCancelButton);
  });
  EXPECT_TRUE(ServerConnectionManager::GetInstance().GetUserManager()->IsProjectAdministrator(ben));
}

// A membership change whose group read is refused leaves the record as it was; the boxes show the record,
// not the click. The other change of a cascade is still made.
TEST_F(UserSettingsDialogTest, AnAdministratorBoxFollowsTheRecordWhenItsChangeCannotBeMade) {
  Open(Server().Build());
  struct Case {
    const char* name;
    const char* login;
    short box;
    bool server;  // both boxes and the record afterwards
    bool project;
  };
  // The fault hits the first group read, which belongs to the clicked box, and the cascaded change
  // goes through. Ticking Server Administrator for ben thus leaves that right unset but adds
  // Project Administrator; clearing Project Administrator for anna leaves that right but removes
  // Server Administrator. The other two cases make a single change, so nothing changes.
  const std::vector<Case> cases = {
      {"ticking Server Administrator", "ben", D::kServerAdministratorCheck, false, true},
      {"ticking Project Administrator", "ben", D::kProjectAdministratorCheck, false, false},
      {"clearing Server Administrator", "anna", D::kServerAdministratorCheck, true, true},
      {"clearing Project Administrator", "anna", D::kProjectAdministratorCheck, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    User user = Read(c.login);
    // anna is opened as another account here as well, so that no own-account warning comes before
    // the alert under test.
    RunExisting(user, [&](DialogDriver& d) {
      // Injected with the dialog already open, so that the reads made while opening do not use up
      // the fault.
      World().Inject(ServerSim::Fault::On("srv1", "UserRepository.GetGroup").Fail(ServerSim::FailureKind::Validator));
      VX::Testing::ExpectAlert(32018, 1);
      d.Click(c.box);
      EXPECT_EQ(d.IsChecked(D::kServerAdministratorCheck), c.server);
      EXPECT_EQ(d.IsChecked(D::kProjectAdministratorCheck), c.project);
      d.Click(D::kCancelButton);
    });
    auto session = ServerConnectionManager::GetInstance().GetUserManager();
    EXPECT_EQ(session->IsServerAdministrator(user), c.server);
    EXPECT_EQ(session->IsProjectAdministrator(user), c.project);
    // Has to come before Reset, which would discard an announced alert that was not raised.
    VX::Testing::VerifyAllUsed();
    VX::Testing::Reset();
  }
}

TEST_F(UserSettingsDialogTest, DisablingTheOwnAccountWarnsAndCancelKeepsItEnabled) {
  Open(Server().Build());
  // Answer 2 cancels and 1 goes ahead. anna is read again in each pass, so the second starts
  // enabled whatever the first one did.
  for (short answer : {2, 1}) {
    SCOPED_TRACE(answer);
    User anna = Read("anna");
    VX::Testing::ExpectRunTimeAlert(QN::UniString("If you set your status to Disabled"), answer);
    Run(anna, D::UserSettings, D::OwnAccount, D::AdministratorEditor, [&](DialogDriver& d) {
      d.ChooseMenuItem(D::kStatusPopup, D::kDisabledEntry);
      EXPECT_EQ(d.Value(D::kStatusPopup), answer == 2 ? D::kEnabledEntry : D::kDisabledEntry);
      d.Click(D::kCancelButton);
    });
    // The dialog is closed with Cancel in both passes, so the status is seen to reach the record
    // when it is chosen and not on OK.
    EXPECT_EQ(anna.IsEnabled(), answer == 2);
    VX::Testing::Reset();
  }
  User ben = Read("ben");
  RunExisting(ben, [](DialogDriver& d) {
    d.ChooseMenuItem(D::kStatusPopup, D::kDisabledEntry);  // no warning for another account
    d.Click(D::kCancelButton);
  });
  EXPECT_FALSE(ben.IsEnabled());
}

TEST_F(UserSettingsDialogTest, AnExistingAccountKeepsItsPasswordUnlessOneIsTyped) {
  Open(Server().Build());
  User ben = Read("ben");
  // The stored password is not shown. Empty fields mean "unchanged" for an existing account,
  // whereas a new account is refused without a password.
  EXPECT_TRUE(RunExisting(ben, [](DialogDriver& d) {
    EXPECT_TRUE(d.Text(D::kPasswordEdit).IsEmpty());
    EXPECT_TRUE(d.Text(D::kVerifyEdit).IsEmpty());
    d.Click(D::kOkButton);
  }));
  // The dialog changes the record alone; the store is what would overwrite the password on the
  // server, so the check has to follow it.
  ASSERT_TRUE(Store(ben));
  EXPECT_EQ(Stored("ben").password.ToUtf8(), "secret");

  ExpectMessage("Passwords do not match.");
  EXPECT_TRUE(RunExisting(ben, [](DialogDriver& d) {
    // Filling one of the two fields is enough to make the check apply: "new one" against an empty
    // verification is a mismatch.
    d.SetText(D::kPasswordEdit, QN::UniString("new one"));
    EXPECT_FALSE(Confirm(d));
    // The verification is given without the space. It matches because the space has already been
    // taken out of the password field, so both hold "newone".
    d.SetText(D::kVerifyEdit, QN::UniString("newone"));
    d.Click(D::kOkButton);
  }));
  ASSERT_TRUE(Store(ben));
  EXPECT_EQ(Stored("ben").password.ToUtf8(), "newone") << "the pasted space was taken out";
}

TEST_F(UserSettingsDialogTest, AChosenPictureBecomesAJpegPhotoThatShowsAgainFittedAndCentred) {
  Open(Server().Build());
  OVCTest::TempFolder folder;
  // Encodes the image as a PNG file and returns its location, ready to be the answer of a file
  // dialog.
  auto write = [&](const char* name, const RodEruziri::NativeImage& image) {
    const std::vector<uint8_t> png = image.Encode(RodEruziri::ImageFormat::PNG);
    OVCTest::WriteFileText(folder.Path() / name, std::string(png.begin(), png.end()));
    return IO::LocationFromPath(QN::UniString((folder.Path() / name).string()));
  };
  const IO::Location tall = write("tall.png", RodEruziri::NativeImage::Create(400, 600));
  // Scaled into the 100 x 120 area it would be no pixel high: nothing can be encoded.
  const IO::Location thin = write("thin.png", RodEruziri::NativeImage::Create(2000, 1));
  const IO::Location notAnImage = IO::LocationFromPath(QN::UniString((folder.Path() / "text.png").string()));
  OVCTest::WriteFileText(folder.Path() / "text.png", "not a picture");

  User ben = Read("ben");
  // The answers are used in this order, one for each click on Browse: first the picture that
  // works, then the two that fail.
  VX::Testing::AnswerFileDialog(tall);
  VX::Testing::AnswerFileDialog(thin);
  VX::Testing::AnswerFileDialog(notAnImage);
  EXPECT_TRUE(RunExisting(ben, [](DialogDriver& d) {
    EXPECT_EQ(d.RectOf(D::kPicture), VX::Rect::FromSize(10, 132, 100, 120)) << "picture 1001 without a photo";
    d.Click(D::kBrowseButton);
    // 400 x 600 is scaled by the smaller of 100/400 and 120/600, which is 0.2, and becomes 80 x
    // 120. The 20 pixels left over in width are split, so the left edge moves from 10 to 20.
    const VX::Rect fitted = VX::Rect::FromSize(20, 132, 80, 120);
    EXPECT_EQ(d.RectOf(D::kPicture), fitted);
    // The swatch takes the picture's left edge and width and starts one pixel below it: 132 + 120
    // + 1 = 253.
    EXPECT_EQ(d.RectOf(D::kColorSwatch), VX::Rect::FromSize(20, 253, 80, 10));
    // These two clicks get the thin image and the text file. Neither may disturb the picture
    // chosen before.
    d.Click(D::kBrowseButton);
    d.Click(D::kBrowseButton);
    EXPECT_EQ(d.RectOf(D::kPicture), fitted) << "a picture that fails keeps the previous one";
    d.Click(D::kOkButton);
  }));
  const auto& filters = VX::Testing::GetFileDialogs().at(0).filters;
  std::vector<std::string> extensions;
  for (const auto& filter : filters) extensions.push_back(filter.extensions.at(0).ToUtf8());
  EXPECT_EQ(extensions, (std::vector<std::string>{"png", "jpg", "jpeg"}));
  ASSERT_FALSE(ben.GetPhoto().IsNull());
  EXPECT_EQ(ben.GetPhoto()->GetType().ToUtf8(), "JPEG");
  ASSERT_TRUE(Store(ben));
  EXPECT_EQ(Stored("ben").photo.mimeType.ToUtf8(), "JPEG");

  // Reading the user again takes the photo from the server, so the next dialog has to decode what
  // the first one encoded.
  User again = Read("ben");
  VX::Testing::OnDialog(D::kDialogId, [](DialogDriver& d) {
    EXPECT_EQ(d.RectOf(D::kPicture), VX::Rect::FromSize(20, 132, 80, 120));
    d.Click(D::kCancelButton);
  });
  // Built here instead of through Run, because the picture is asked of the dialog object after
  // Invoke has returned.
  D dialog(D::UserSettings, D::OtherAccount, D::AdministratorEditor, &again, nullptr);
  dialog.Invoke();
  EXPECT_EQ(dialog.GetPicture().GetWidth(), 80);
  EXPECT_EQ(dialog.GetPicture().GetHeight(), 120);
}

TEST_F(UserSettingsDialogTest, APhotoOfAnotherTypeShowsThePlaceholder) {
  const RodEruziri::NativeImage small = RodEruziri::NativeImage::Create(50, 60);
  const std::vector<uint8_t> png = small.Encode(RodEruziri::ImageFormat::PNG);
  struct Case {
    const char* type;
    int width;
  };
  // Both photos hold the same PNG bytes and differ in the declared type alone, so the type
  // decides. The accepted one keeps its width of 50 and is not enlarged; the placeholder is 100
  // wide.
  for (const Case& c : {Case{"image/png", 50}, Case{"image/gif", 100}}) {
    SCOPED_TRACE(c.type);
    Open(Server().User("dora", "x").FullName("Dora", "D").Photo(c.type, std::string(png.begin(), png.end())).Build());
    User dora = Read("dora");
    VX::Testing::OnDialog(D::kDialogId, [](DialogDriver& d) { d.Click(D::kCancelButton); });
    D dialog(D::UserSettings, D::OtherAccount, D::AdministratorEditor, &dora, nullptr);
    dialog.Invoke();
    EXPECT_EQ(dialog.GetPicture().GetWidth(), c.width);
  }
}

// A stored photo is decoded as member photos are: within their pixel limit, and kept no larger than they are
// shown; a larger one shows the placeholder. The record keeps the photo as the server holds it.
TEST_F(UserSettingsDialogTest, AStoredPhotoIsKeptNoLargerThanItIsShown) {
  struct Case {
    int width;
    int height;
    int keptWidth;
    int keptHeight;
  };
  // 2000 x 1000 is two million pixels, within the limit, and is reduced to 128 x 64 with its 2:1
  // shape intact. 2100 x 2000 is 4.2 million, over the limit, so the placeholder's 100 x 120
  // appears.
  for (const Case& c : {Case{2000, 1000, 128, 64}, Case{2100, 2000, 100, 120}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const std::vector<uint8_t> png =
        RodEruziri::NativeImage::Create(c.width, c.height).Encode(RodEruziri::ImageFormat::PNG);
    const std::string stored(png.begin(), png.end());
    Open(Server().User("dora", "x").FullName("Dora", "D").Photo("image/png", stored).Build());
    User dora = Read("dora");
    VX::Testing::OnDialog(D::kDialogId, [](DialogDriver& d) { d.Click(D::kCancelButton); });
    D dialog(D::UserSettings, D::OtherAccount, D::AdministratorEditor, &dora, nullptr);
    dialog.Invoke();
    EXPECT_EQ(dialog.GetPicture().GetWidth(), c.keptWidth);
    EXPECT_EQ(dialog.GetPicture().GetHeight(), c.keptHeight);
    ASSERT_FALSE(dora.GetPhoto().IsNull());
    // Compares the bytes, which shows that the reduced picture is for display and does not replace
    // the photo in the record.
    EXPECT_EQ(dora.GetPhoto()->GetData(), stored);
  }
}

TEST_F(UserSettingsDialogTest, AClearedPropertyIsRemovedOnConfirm) {
  Open(Server().Build());
  User ben = Read("ben");
  EXPECT_TRUE(RunExisting(ben, [](DialogDriver& d) {
    const auto rows = d.Rows(D::kPropertyList);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].texts[1].ToUtf8(), "North");
    // SelectRow counts from one, so row 2 is rows[1], the Office property.
    d.SelectRow(D::kPropertyList, 2);
    EXPECT_EQ(d.Text(D::kPropertyValueEdit).ToUtf8(), "North");
    d.SetText(D::kPropertyValueEdit, QN::UniString());
    // One edit field serves all the rows. Moving to another row must carry the emptied text over
    // to Office before the field is filled with Desk's value.
    d.SelectRow(D::kPropertyList, 1);
    d.SetText(D::kPropertyValueEdit, QN::UniString("9"));
    // Desk's new value is still in the edit field at this point, so OK has to take it over without
    // a change of row.
    d.Click(D::kOkButton);
  }));
  QN::UniString value;
  // The cleared property is absent from the record, not kept with an empty value.
  EXPECT_FALSE(ben.GetCustomProperties().Get(QN::UniString("Office"), &value));
  ASSERT_TRUE(ben.GetCustomProperties().Get(QN::UniString("Desk"), &value));
  EXPECT_EQ(value.ToUtf8(), "9");
}

// Without the property definitions the dialog opens with no properties; confirming other changes keeps the
// user's property values, on the record and on the server once it is stored.
TEST_F(UserSettingsDialogTest, ConfirmingWithoutThePropertyDefinitionsKeepsTheUsersValues) {
  Open(Server().Build());
  User ben = Read("ben");
  // Set before the dialog opens, because the definitions are read to fill the property list.
  World().Inject(ServerSim::Fault::On("srv1", "UserRepository.GetCustomPropertyDefinitions")
                     .Fail(ServerSim::FailureKind::Validator));
  VX::Testing::ExpectAlert(32018, 1);
  EXPECT_TRUE(RunExisting(ben, [](DialogDriver& d) {
    EXPECT_TRUE(d.Rows(D::kPropertyList).empty());
    d.SetText(D::kFirstNameEdit, QN::UniString("Benjamin"));
    d.Click(D::kOkButton);
  }));
  VX::Testing::VerifyAllUsed();
  ASSERT_TRUE(Store(ben));
  const ServerSim::User& stored = Stored("ben");
  EXPECT_EQ(stored.firstName.ToUtf8(), "Benjamin");
  std::vector<std::string> properties;
  for (const auto& [name, value] : stored.customProperties) properties.push_back(name.ToUtf8() + "=" + value.ToUtf8());
  // No row showed these values, so confirming must not take the empty list for cleared properties.
  EXPECT_EQ(properties, (std::vector<std::string>{"Desk=7", "Office=North"}));
}

TEST_F(UserSettingsDialogTest, AGeneratedPasswordFillsBothFieldsAndAsksForTheEmailNotice) {
  Open(Server().Build());
  User ben = Read("ben");
  VX::Testing::AnswerColorDialog(Gfx::Color(1, 2, 3, 255));
  VX::Testing::OnDialog(D::kDialogId, [](DialogDriver& d) {
    EXPECT_EQ(d.MenuItems(D::kGenerateMenu).at(0).text.ToUtf8(), "Generate Password");
    d.ChooseMenuItem(D::kGenerateMenu, 1);
    EXPECT_FALSE(d.Text(D::kPasswordEdit).IsEmpty());
    EXPECT_EQ(d.Text(D::kPasswordEdit), d.Text(D::kVerifyEdit));
    EXPECT_TRUE(d.IsChecked(D::kSendPasswordCheck));
    d.Click(D::kColorSwatch);
    d.Click(D::kOkButton);
  });
  // Built here instead of through Run, because NeedSendEmailToUser is asked of the dialog object
  // afterwards.
  D dialog(D::UserSettings, D::OtherAccount, D::AdministratorEditor, &ben, nullptr);
  EXPECT_TRUE(dialog.Invoke());
  EXPECT_TRUE(dialog.NeedSendEmailToUser());
  // The password is generated, so the test checks its length and not its text.
  EXPECT_GE(ben.GetPassword().GetContent().size(), 8u);
  // Red, green and blue are packed from the highest byte down: 1, 2, 3 gives 0x010203. The alpha
  // of 255 is left out.
  EXPECT_EQ(ben.GetColor(), 0x010203u);
}

// A changed default role of a user who is in a project now asks whether to force the user out at once.
TEST_F(UserSettingsDialogTest, AChangedRoleOfAnOnlineUserOffersToForceLeaveNow) {
  for (short answer : {1, 3}) {
    SCOPED_TRACE(answer);
    // The world is opened anew in each pass, because the answer under test can end ben's session.
    Open(Server().InModule(14).Project("Tower").ProjectId("P-TOWER").Member("ben").Session("ben", "PC-B").Build());
    User ben = Read("ben");
    VX::Testing::ExpectAlert(32041, answer);
    EXPECT_TRUE(RunExisting(ben, [](DialogDriver& d) {
      d.SelectPopUpItem(D::kRolePopup, QN::UniString("Viewer"));
      d.Click(D::kOkButton);
    }));
    EXPECT_EQ(ben.GetDefaultRole()->GetName().ToUtf8(), "Viewer");
    // Nothing has been stored at this point, so answer 3 is seen to end the session as part of
    // confirming; answer 1 leaves ben online.
    EXPECT_EQ(UserUtils::Instance().IsUserOnline(ben.GetId()), answer != 3);
    VX::Testing::Reset();
  }
}

// An existing account's view runs its two workers while the dialog is open; closing joins them. A first run
// starts what stays for the process (the management worker, the presence manager's check, connection pools).
TEST_F(UserSettingsDialogTest, AnExistingAccountsWorkersRunWhileTheDialogIsOpen) {
  Open(Server().Project("Tower").ProjectId("P-TOWER").Member("ben").Build());
  // Zero means not measured yet. The first pass skips the comparisons and supplies the count, by
  // which time the lasting threads have started.
  uint32_t threads = 0;
  // Cancel comes twice so that one cancelled run is compared with a measured count; the last pass
  // does the same for an accepted close.
  for (short response : {VX::kCancel, VX::kCancel, VX::kAccept}) {
    SCOPED_TRACE(response);
    User ben = Read("ben");
    VX::Testing::OnDialog(D::kDialogId, [&](DialogDriver& d) {
      if (threads != 0) {
        // Two more threads than before the dialog: the workers of an existing account's view.
        EXPECT_EQ(QN::Thread::CountRunning(), threads + 2);
      }
      const auto headers = d.HeaderTexts(D::kActionsList);
      ASSERT_EQ(headers.size(), 5u);
      EXPECT_EQ(headers[1].ToUtf8(), "Project");
      EXPECT_EQ(headers[4].ToUtf8(), "Time");
      d.Idle(3);
      d.Close(response);
    });
    D dialog(D::UserSettings, D::OtherAccount, D::AdministratorEditor, &ben, nullptr);
    dialog.Invoke();
    // The dialog object still exists here, so the workers must have been joined while closing and
    // not by its destructor.
    if (threads != 0) {
      EXPECT_EQ(QN::Thread::CountRunning(), threads) << "both workers ended before the dialog closed";
    }
    threads = QN::Thread::CountRunning();
  }
}

// Without the event-log worker (no monitoring cache, or no thread for any worker) the dialog opens all the same
// and its actions list is shown unavailable: empty, disabled and not waiting. A thread that cannot start is
// logged; pointing the presence manager at the server fails as well and is passed over.
TEST_F(UserSettingsDialogTest, TheActionsAreShownUnavailableWithoutTheEventLogWorker) {
  struct Case {
    const char* what;
    bool blockCache;
    size_t failedStarts;
  };
  // The blocked cache is expected to log no failed start. When no thread can start, both workers
  // fail and the message appears twice.
  const std::vector<Case> cases = {{"the monitoring cache cannot be made", true, 0}, {"no thread starts", false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OVCTest::TempFolder data;
    // Each case gets a folder of its own; otherwise the file that blocks the cache in the first
    // would still be there in the second.
    IO::fileSystem.SetSpecialLocationRoot(IO::LocationFromPath(QN::UniString(data.Path().string())));
    Open(Server().Project("Tower").ProjectId("P-TOWER").Member("ben").Build());
    if (c.blockCache) {
      // A file where the monitoring cache's folder would be made.
      std::filesystem::create_directories(data.Path() / "LocalData" / "Brassvane");
      OVCTest::WriteFileText(data.Path() / "LocalData" / "Brassvane" / "ServerManagerCache", "");
    }
    User ben = Read("ben");
    // Capturing starts after the user is read, so the lines counted below come from the dialog's
    // run.
    const OVCTest::ScopedLogCapture log;
    // Switched on after the read as well, so that the failure hits the threads started for the
    // dialog and not those the connection needs.
    if (!c.blockCache) QN::Thread::SetStartFailureForTesting([] { return true; });
    // The failure hook is not tied to this test, so it is removed on leaving the scope however the
    // pass ends; left set, it would keep later threads from starting.
    const QN::ScopeExit startAgain([] { QN::Thread::SetStartFailureForTesting({}); });
    // Invoke gives false for Cancel, so its result alone would not prove that the dialog opened.
    // The flag shows that the script ran.
    bool shown = false;
    EXPECT_FALSE(RunExisting(ben, [&](DialogDriver& d) {
      shown = true;
      d.Idle(3);
      EXPECT_TRUE(d.Rows(D::kActionsList).empty());
      EXPECT_FALSE(d.IsEnabled(D::kActionsList));
      // An empty icon in the list header means that the list is not shown as waiting for actions.
      EXPECT_EQ(VX::SingleSelListBox(d.GetPanel(), D::kActionsList).GetHeaderButtonIcon(), VX::Icon());
      d.Close(VX::kCancel);
    }));
    EXPECT_TRUE(shown);
    const std::vector<QN::LoggedLine> lines = log.Lines();
    EXPECT_EQ(static_cast<size_t>(std::count_if(lines.begin(), lines.end(),
                                                [](const QN::LoggedLine& line) {
                                                  return line.text.find("recent project actions cannot start") !=
                                                         std::string::npos;
                                                })),
              c.failedStarts);
  }
}

}  // namespace
