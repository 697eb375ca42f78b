/*
 * Runs the modal dialog that creates a project on a server from the name, category, members,
 * backup schedules and login in its fields. Two pop-up managers report the choice of server and
 * user through observer calls, which set user_, password_ and passwordHost_; UpdateControlsStatus
 * derives from the login, the server and the name whether Share is enabled. Choosing a server also
 * points the shared ServerConnectionManager at it, and the categories are read through that
 * connection. Share and the menu entry both end in PanelCloseRequested, which checks the button
 * again and calls ShareProject, so the project is created before the dialog closes.
 */
#include "ProjectAccess/ShareProjectDialog.hpp"

#include <utility>

#include <IO/Name.hpp>
#include <OVCB/OrvaneClient.hpp>
#include <Orvane/Server/Management/V1/GroupIdentifiers.hpp>
#include <Orvane/Server/Management/V2/Project.hpp>
#include <QN/Ref.hpp>
#include <VX/Events.hpp>
#include <VX/Geometry.hpp>

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "ManagementCore/ServerQueries.hpp"
#include "ProjectAccess/ClientProjectData.hpp"
#include "ProjectAccess/ProjectAdministration.hpp"
#include "ServerAccess/PasswordForServer.hpp"
#include "ServerAccess/UsersAndRolesDialog.hpp"
#include "UserInterface/ProjectBackupScheduleDialog_13.hpp"

namespace OVC {

namespace GUI = Orvane::Server::ManagementTool::GUI;
namespace Core = Orvane::Server::ManagementTool::Core;
namespace V1 = Orvane::Server::Management::V1;

namespace {

constexpr int16_t kTexts = 32026;
constexpr int16_t kTitleText = 4;
constexpr int16_t kShareWithoutJoiningText = 5;
constexpr int16_t kWrongNameAlert = 31012;
constexpr short kArrowOnly = 3;

// Holds the single group entry EveryOne; members_ starts with it and returns to it when the
// everyone radio changes.
ShareProjectDialog::MemberSet EveryoneAlone() {
  ShareProjectDialog::MemberSet members;
  members.Add(V1::ProjectMember(V1::GroupIdentifiers::EveryOne));
  return members;
}

// The default values come from the backup dialog, so a project shared without ever opening that
// dialog still gets one schedule.
ShareProjectDialog::ScheduleSet DefaultSchedule() {
  V1::ProjectBackupSchedule schedule;
  GUI::ProjectBackupScheduleDialog_13::SetDefaultBackupSchedule(schedule);
  ShareProjectDialog::ScheduleSet schedules;
  schedules.Add(schedule);
  return schedules;
}

}  // namespace

// Members are initialized in the order the header declares them, and some rely on it: settings_
// must exist before user_ asks it for the last user name, and settings_, user_ and filter_ before
// ServerPopupManager is built from them. A null `filter` becomes a default ServerFilter, so the
// manager gets the address of a member and not the caller's pointer.
ShareProjectDialog::ShareProjectDialog(const QN::UniString& projectName, IBrowseShareableProjectCallback* callback,
                                       const ServerFilter* filter, const QN::UniString& host, short port)
    : VX::ModalDialog(GetLibResModule(), kDialogId),
      shareButton_(*this, kShareButton),
      cancelButton_(*this, kCancelButton),
      serverPopup_(*this, kServerPopup),
      userPopup_(*this, kUserPopup),
      nameLabel_(*this, kNameLabel),
      nameEdit_(*this, kNameEdit),
      categoryLabel_(*this, kCategoryLabel),
      categoryPopup_(*this, kCategoryPopup),
      everyoneRadio_(*this, kEveryoneRadio),
      customAccessRadio_(*this, kCustomAccessRadio),
      usersAndRolesButton_(*this, kUsersAndRolesButton),
      automaticLibrariesRadio_(*this, kAutomaticLibrariesRadio),
      customLibrariesRadio_(*this, kCustomLibrariesRadio),
      librariesButton_(*this, kLibrariesButton),
      backupButton_(*this, kBackupButton),
      shareMenu_(*this, kShareMenu),
      projectName_(projectName),
      settings_(QN::MakeCounted<OrvaneInfo>()),
      user_(settings_->GetLastUserName()),
      filter_(filter != nullptr ? *filter : ServerFilter()),
      serverPopupManager_(std::make_unique<ServerPopupManager>(serverPopup_, settings_, /*allServersItem=*/false, user_,
                                                               &filter_, /*startSearch=*/true,
                                                               ServerPopupManager::ProjectManagers)),
      userPopupManager_(std::make_unique<UserPopupManager>(userPopup_, settings_, nullptr)),
      initialHost_(host),
      initialPort_(port),
      categoryManager_(categoryPopup_, nullptr),
      callback_(callback),
      members_(EveryoneAlone()) {
  shareMenu_.SetButtonType(kArrowOnly);
  // The menu keeps its left and right edges and takes top and bottom from the Share button: with
  // the button at 100 to 122 and the menu at 102 to 118, the menu ends at 100 to 122.
  const VX::Rect beside = shareButton_.GetRect();
  const VX::Rect own = shareMenu_.GetRect();
  shareMenu_.SetRect(VX::Rect(own.GetLeft(), beside.GetTop(), own.GetRight(), beside.GetBottom()));
  shareMenu_.AppendItem(GetLibResIndString(kTexts, kShareWithoutJoiningText));
  AttachObservers();
  schedules_ = DefaultSchedule();
  UpdateTitle();
  // A server may be selected already, with no observer call to announce it, so its password,
  // connection and categories are loaded here.
  if (serverPopupManager_->IsSpecificServerSelected() && !user_.IsEmpty()) ServerSelectionChanged();
}

ShareProjectDialog::~ShareProjectDialog() {
  // The members are destroyed only after this body, so the managers and controls still exist while
  // the observers are detached.
  DetachObservers();
  settings_->SaveOrvaneInfo();
}

// Each Attach has its counterpart in DetachObservers, so a control added to one must be added to
// the other. The server and user pop-ups are observed through their managers.
void ShareProjectDialog::AttachObservers() {
  Attach(static_cast<VX::PanelObserver&>(*this));
  serverPopupManager_->Attach(*this);
  userPopupManager_->Attach(*this);
  for (VX::Button* button : {&shareButton_, &cancelButton_, &usersAndRolesButton_, &librariesButton_, &backupButton_}) {
    button->Attach(*this);
  }
  for (VX::RadioButton* radio :
       {&everyoneRadio_, &customAccessRadio_, &automaticLibrariesRadio_, &customLibrariesRadio_}) {
    radio->Attach(*this);
  }
  nameEdit_.Attach(*this);
  shareMenu_.Attach(*this);
}

void ShareProjectDialog::DetachObservers() {
  Detach(static_cast<VX::PanelObserver&>(*this));
  serverPopupManager_->Detach(*this);
  userPopupManager_->Detach(*this);
  for (VX::Button* button : {&shareButton_, &cancelButton_, &usersAndRolesButton_, &librariesButton_, &backupButton_}) {
    button->Detach(*this);
  }
  for (VX::RadioButton* radio :
       {&everyoneRadio_, &customAccessRadio_, &automaticLibrariesRadio_, &customLibrariesRadio_}) {
    radio->Detach(*this);
  }
  nameEdit_.Detach(*this);
  shareMenu_.Detach(*this);
}

void ShareProjectDialog::GetProjectConnectionInfo(Inner::ProjectConnectionInfo& info) const {
  info.serverName = serverPopupManager_->GetSelectedHostName();
  // The manager hands out the port as a short, so one above 32767 arrives negative and the cast
  // restores it: 40000 comes as -25536, and adding 65536 gives 40000.
  info.port = static_cast<uint16_t>(serverPopupManager_->GetSelectedServerPort());
  info.userName = user_;
  info.password = password_;
  // The name as typed, so that the location names the project the server made.
  info.projectName = nameEdit_.GetText();
}

void ShareProjectDialog::PanelOpened(const VX::PanelOpenEvent&) {
  nameEdit_.SetText(projectName_);
  everyoneRadio_.Select();
  automaticLibrariesRadio_.Select();
  // Called explicitly, so the items match the values just set whether or not setting them sends
  // change events.
  UpdateControlsStatus(/*shareOnly=*/false);
}

void ShareProjectDialog::PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) {
  // A cancel needs no checks: it passes at once, and no project is created.
  if (!event.IsAccepted()) {
    *accepted = true;
    return;
  }
  *accepted = false;
  // The state is computed afresh, because the server check may have ended since the last update.
  // The enabled button then stands for all conditions at once: with an empty name it is disabled,
  // ShareProject is not called and the dialog stays open.
  UpdateControlsStatus(/*shareOnly=*/true);
  if (shareButton_.IsEnabled()) {
    GUI::RememberPasswordForServer(*settings_, user_, password_, passwordHost_);
    *accepted = ShareProject();
  }
  // "Share without Joining" asks for this one request only: after a share that did not happen, the plain
  // Share button shares and joins again.
  if (!*accepted) withoutJoining_ = false;
}

void ShareProjectDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  if (CloseOnOkOrCancel(*this, event, shareButton_, &cancelButton_)) return;
  if (event.GetSource() == &backupButton_) {
    GUI::ProjectBackupScheduleDialog_13 schedule(schedules_,
                                                 GUI::ProjectBackupScheduleDialog_13::GetMaxBackupCounter());
    schedule.Invoke();
  } else if (event.GetSource() == &usersAndRolesButton_) {
    // The page edits the set it is given as the user works: a cancelled dialog's edits are dropped.
    MemberSet edited = members_;
    GUI::UsersAndRolesDialog usersAndRoles(edited);
    if (usersAndRoles.Invoke()) members_ = std::move(edited);
  } else if (event.GetSource() == &librariesButton_ && callback_ != nullptr) {
    callback_->LibrariesClicked();
  }
}

void ShareProjectDialog::RadioItemChanged(const VX::RadioItemChangeEvent& event) {
  if (event.GetSource() == &everyoneRadio_) {
    // This discards a list edited for custom access. Choosing custom access again leaves members_
    // alone, so the users-and-roles dialog then starts from the EveryOne entry.
    members_ = EveryoneAlone();
  } else if (event.GetSource() == &automaticLibrariesRadio_) {
    TellHostServer();
  }
  UpdateControlsStatus(/*shareOnly=*/false);
}

void ShareProjectDialog::TextEditChanged(const VX::TextEditChangeEvent& event) {
  if (event.GetSource() != &nameEdit_) return;
  const QN::UniString name = nameEdit_.GetText();
  // An empty name counts as valid so that clearing the field raises no alert. It still cannot be
  // shared, because UpdateControlsStatus tests for emptiness separately.
  nameValid_ = name.IsEmpty() || IO::Name(name).IsMultiplatform();
  if (!nameValid_) LibResAlert(kWrongNameAlert);
  UpdateControlsStatus(/*shareOnly=*/true);
}

void ShareProjectDialog::UserControlChanged(const VX::UserControlChangeEvent& event) {
  if (event.GetSource() != &shareMenu_ || shareMenu_.GetSelectedItem() != kShareWithoutJoiningEntry) return;
  // Must be set before the request is posted, since PanelCloseRequested clears it when the share
  // fails and the caller reads it after a success.
  withoutJoining_ = true;
  PostCloseRequest(VX::kAccept);
}

void ShareProjectDialog::_SelectionChanged(int, ServerPopupManager&) {
  // With an empty initialHost_, ServerListIsComplete returns at once and cannot replace the server
  // the user picked.
  initialHost_ = QN::UniString();
  ServerSelectionChanged();
}

void ShareProjectDialog::UserChanged(ServerPopupManager&, const QN::UniString& userName,
                                     const QN::UniString& password) {
  // The pop-up asks for a login on the server it checks, which it has selected.
  SetUser(userName, password, serverPopupManager_->GetSelectedHostName());
  // Rebuild is given user_, so it has to follow SetUser, which stores the new name there.
  userPopupManager_->Rebuild(&user_);
}

void ShareProjectDialog::ServerListIsComplete(ServerPopupManager& manager) {
  if (initialHost_.IsEmpty()) return;
  // initialHost_ stays set, so a list that completes again before the user picks anything selects
  // the same server again.
  manager.SelectServer(initialHost_, initialPort_);
  ServerSelectionChanged();
}

// IsLoginValid depends on whether the check has ended or failed, so Share is evaluated again here.
void ShareProjectDialog::ServerStatusFinished(ServerPopupManager&) { UpdateControlsStatus(/*shareOnly=*/true); }

void ShareProjectDialog::_SelectionChanged(int, UserPopupManager& manager) {
  initialHost_ = QN::UniString();
  // The last server need not be the one selected in the server pop-up, so it is passed on as the
  // password's host too.
  const QN::UniString lastServer = settings_->GetLastServerName();
  SetUser(manager.GetSelectedName(), manager.GetSelectedUserPassword(lastServer), lastServer);
}

void ShareProjectDialog::ServerChanged(UserPopupManager&, const QN::UniString& host, short port) {
  serverPopupManager_->SelectServer(host, port);
}

void ShareProjectDialog::UpdateTitle() {
  // The text is loaded anew each time because replacing %T uses up the placeholder.
  QN::UniString title = GetLibResIndString(kTexts, kTitleText);
  title.Replace("%T", user_);
  SetTitle(title);
}

void ShareProjectDialog::UpdateControlsStatus(bool shareOnly) {
  const bool specific = serverPopupManager_->IsSpecificServerSelected();
  if (!shareOnly) {
    // The element type is written out because the items are of different classes, from which no
    // common type can be deduced.
    for (VX::Item* item : std::initializer_list<VX::Item*>{
             &nameLabel_, &nameEdit_, &categoryLabel_, &categoryPopup_, &everyoneRadio_, &customAccessRadio_,
             &automaticLibrariesRadio_, &customLibrariesRadio_, &backupButton_}) {
      item->SetStatus(specific);
    }
    // Each detail button needs a server and its own radio: with a server chosen and everyone
    // selected, usersAndRolesButton_ is disabled.
    usersAndRolesButton_.SetStatus(specific && customAccessRadio_.IsSelected());
    librariesButton_.SetStatus(specific && customLibrariesRadio_.IsSelected());
  }
  // IsLoginValid stands last because it may have to ask the server; an invalid or empty name, or
  // no specific server, stops the evaluation before that call.
  const bool shareable = nameValid_ && !nameEdit_.GetText().IsEmpty() && specific && IsLoginValid();
  shareButton_.SetStatus(shareable);
  shareMenu_.SetStatus(shareable);
}

// A failed login is refused first, then a finished check is accepted as it is. Only while the
// check is still open is the server asked about the group, and without a user name the answer is
// false with no request.
bool ShareProjectDialog::IsLoginValid() const {
  if (!serverPopupManager_->IsSpecificServerSelected() || serverPopupManager_->WasAuthenticationFailed()) return false;
  if (serverPopupManager_->WasServerChecked()) return true;
  return !user_.IsEmpty() &&
         Core::IsUserInGroup(serverPopupManager_->GetSelectedHostName(), serverPopupManager_->GetSelectedServerPort(),
                             user_, password_, Core::UserGroupType::ProjectManagerGroup);
}

// Takes the user from the server pop-up and the password from the settings for that user and host.
// The connection must be set before RefreshCategories, which gets its project manager from it.
// With no specific server the former login is kept and only the items are updated.
void ShareProjectDialog::ServerSelectionChanged() {
  if (serverPopupManager_->IsSpecificServerSelected()) {
    const QN::UniString host = serverPopupManager_->GetSelectedHostName();
    user_ = serverPopupManager_->GetUserName();
    password_ = settings_->GetUserPassword(user_, host);
    passwordHost_ = host;
    TellHostServer();
    short port = serverPopupManager_->GetSelectedServerPort();
    const QN::UniString validatedHost =
        OVCB::OrvaneClient::GetValidatedHost(host, port, /*flag1=*/false, /*flag2=*/false);
    Core::ServerConnectionManager& connections = Core::ServerConnectionManager::GetInstance();
    connections.SetUserName(user_);
    connections.SetPassword(password_);
    connections.SetConnection(validatedHost, port, Core::ServerConnectionManager::BothConnections);
    RefreshCategories();
  }
  UpdateControlsStatus(/*shareOnly=*/false);
}

// The category manager keeps the session while the dialog is open: "New Category..." creates the category
// through it on the server chosen.
void ShareProjectDialog::RefreshCategories() {
  if (!serverPopupManager_->IsSpecificServerSelected() || serverPopupManager_->WasAuthenticationFailed()) {
    // The empty manager replaces the former one, so the categories are no longer tied to the
    // server chosen before.
    categoryManager_.SetProjectRepositoryManager({});
    categoryPopup_.Disable();
    return;
  }
  categoryManager_.SetProjectRepositoryManager(Core::ServerConnectionManager::GetInstance().GetProjectManager());
  categoryManager_.FillCategoryNameList();
  categoryManager_.FillPopup();
}

void ShareProjectDialog::SetUser(const QN::UniString& userName, const QN::UniString& password,
                                 const QN::UniString& passwordHost) {
  user_ = userName;
  password_ = password;
  passwordHost_ = passwordHost;
  // ServerSelectionChanged reads the user back from this manager, so without this call the next
  // change of server could bring back the former user.
  serverPopupManager_->SetUserName(userName);
  UpdateTitle();
  UpdateControlsStatus(/*shareOnly=*/false);
  // Without a specific server there is nothing to report yet; ServerSelectionChanged tells the
  // host once one is chosen.
  if (serverPopupManager_->IsSpecificServerSelected()) TellHostServer();
}

void ShareProjectDialog::TellHostServer() {
  if (callback_ == nullptr) return;
  callback_->ServerSelected(serverPopupManager_->GetSelectedHostName(), serverPopupManager_->GetSelectedServerPort(),
                            user_, password_);
}

// The result becomes the answer to the close request, so false keeps the dialog open.
bool ShareProjectDialog::ShareProject() {
  ClientProjectData data;
  data.InitNewProject();
  data.SetServerName(serverPopupManager_->GetSelectedHostName());
  data.SetServerPort(serverPopupManager_->GetSelectedServerPort());
  data.SetUserName(user_);
  data.SetPassword(password_);
  Orvane::Server::Management::V2::Project record = data.GetProject();
  // The name as typed, whatever its characters: the server gets what the user sees.
  record.SetName(nameEdit_.GetText());
  record.SetStatus(1);
  record.SetMembers(members_);
  record.SetProjectCategory(categoryManager_.GetSelectedName());
  record.SetBackupSchedules(schedules_);
  record.SetMaxBackupCounter(GUI::ProjectBackupScheduleDialog_13::GetMaxBackupCounter());
  // The fields were set on `record`, while CreateNewOrvaneProject is handed `data`, so the record
  // has to be put back first.
  data.SetProject(record);
  return CreateNewOrvaneProject(data, /*migration=*/false);
}

}  // namespace OVC
