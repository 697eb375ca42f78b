#pragma once

#include <memory>

#include <Orvane/Server/Management/V1/ProjectBackupSchedule.hpp>
#include <Orvane/Server/Management/V1/ProjectMember.hpp>
#include <QN/HashTable.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>
#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/LeftText.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/PopUp.hpp>
#include <VX/RadioButton.hpp>
#include <VX/RadioItemObserver.hpp>
#include <VX/TextEdit.hpp>
#include <VX/TextEditObserver.hpp>
#include <VX/UserControlObserver.hpp>
#include <WB/PopupControl.hpp>
#include <WB/PopupMenu.hpp>

#include "ProjectAccess/IBrowseShareableProjectCallback.hpp"
#include "ProjectAccess/ProjectConnectionInfo.hpp"
#include "ServerAccess/OrvaneInfo.hpp"
#include "ServerAccess/ServerFilter.hpp"
#include "ServerAccess/ServerPopupManager.hpp"
#include "ServerAccess/ServerPopupManagerObserver.hpp"
#include "ServerAccess/UserPopupManager.hpp"
#include "ServerAccess/UserPopupManagerObserver.hpp"
#include "UserInterface/OVProjectCategoryPopupManager.hpp"

namespace OVC {

// "Share this Project" (32025): the user turns the host's current project into a shared project on a server.
// The user picks the server and the login, names the project, picks its category, decides who may access it
// (everyone with their default roles, or a member list edited in the users-and-roles dialog) and how its
// libraries are handled (told to the host through the callback), and sets its automatic backup. "Share" (and
// the menu beside it, "Share without Joining") creates the project on the server (CreateNewOrvaneProject);
// the dialog closes accepted only when that succeeds, and stays open with every entry otherwise.
//
// Sharing is possible only with a name of characters allowed in file names, on a single server where the
// login is a project manager: until the server's status check has ended, each update of the items asks the
// server about the group on the spot. Accepting remembers the login in the client settings, whatever the
// creation's outcome: the password is stored only for the server it was given for (the selected server for a
// password remembered for it or entered through the server pop-up, the last server for the user pop-up's), and
// becomes the user's default password only when that server is the last server. The settings file is written
// when the dialog goes, also after a cancel.
//
// Thread rules: user-interface thread only.
class ShareProjectDialog : public VX::ModalDialog,
                           public VX::PanelObserver,
                           public VX::ButtonItemObserver,
                           public VX::RadioItemObserver,
                           public VX::TextEditObserver,
                           public VX::UserControlObserver,
                           public Orvane::Server::ManagementTool::GUI::ServerPopupManagerObserver,
                           public Orvane::Server::ManagementTool::GUI::UserPopupManagerObserver {
 public:
  using OrvaneInfo = Orvane::Server::ManagementTool::GUI::OrvaneInfo;
  using ServerFilter = Orvane::Server::ManagementTool::GUI::ServerFilter;
  using ServerPopupManager = Orvane::Server::ManagementTool::GUI::ServerPopupManager;
  using UserPopupManager = Orvane::Server::ManagementTool::GUI::UserPopupManager;
  using MemberSet = QN::HashSet<Orvane::Server::Management::V1::ProjectMember>;
  using ScheduleSet = QN::HashSet<Orvane::Server::Management::V1::ProjectBackupSchedule>;

  static constexpr VX::ResourceId kDialogId = 32025;
  enum Item : short {
    kShareButton = 1,
    kCancelButton = 2,
    kServerPopup = 4,
    kUserPopup = 5,
    kNameLabel = 6,
    kNameEdit = 7,
    kCategoryLabel = 8,
    kCategoryPopup = 9,
    kEveryoneRadio = 11,
    kCustomAccessRadio = 12,
    kUsersAndRolesButton = 13,
    kAutomaticLibrariesRadio = 15,
    kCustomLibrariesRadio = 16,
    kLibrariesButton = 17,
    kBackupButton = 19,
    kShareMenu = 21,
  };
  // The share menu's one entry.
  static constexpr short kShareWithoutJoiningEntry = 1;

  // `projectName` is proposed in the name edit; `callback` (may be null) is told the choices; `filter` (null:
  // the default one) chooses the servers offered; `host` and `port` are the server of the login, selected
  // once the server list is complete unless the user picked a server or a user before.
  ShareProjectDialog(const QN::UniString& projectName, IBrowseShareableProjectCallback* callback,
                     const ServerFilter* filter, const QN::UniString& host, short port);
  ~ShareProjectDialog() override;

  // After a successful run: the new project's server, port, login and name. `locked` is left as it is.
  void GetProjectConnectionInfo(Inner::ProjectConnectionInfo& info) const;
  // After a successful run: the share that closed the dialog came from "Share without Joining" (one that the
  // dialog stayed open after does not count).
  bool IsShareWithoutJoining() const { return withoutJoining_; }

 private:
  // VX
  void PanelOpened(const VX::PanelOpenEvent& event) override;
  void PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;
  void RadioItemChanged(const VX::RadioItemChangeEvent& event) override;
  void TextEditChanged(const VX::TextEditChangeEvent& event) override;
  void UserControlChanged(const VX::UserControlChangeEvent& event) override;
  // Server pop-up
  void _SelectionChanged(int marker, ServerPopupManager& manager) override;
  void UserChanged(ServerPopupManager& manager, const QN::UniString& userName, const QN::UniString& password) override;
  void ServerListIsComplete(ServerPopupManager& manager) override;
  void ServerStatusFinished(ServerPopupManager& manager) override;
  // User pop-up
  void _SelectionChanged(int marker, UserPopupManager& manager) override;
  void ServerChanged(UserPopupManager& manager, const QN::UniString& host, short port) override;

  void AttachObservers();
  void DetachObservers();
  void UpdateTitle();
  // `shareOnly`: only the share button and menu are updated.
  void UpdateControlsStatus(bool shareOnly);
  bool IsLoginValid() const;
  void ServerSelectionChanged();
  void RefreshCategories();
  // `passwordHost` is the server `password` was given for.
  void SetUser(const QN::UniString& userName, const QN::UniString& password, const QN::UniString& passwordHost);
  void TellHostServer();
  bool ShareProject();

  VX::Button shareButton_;
  VX::Button cancelButton_;
  VX::PopUp serverPopup_;
  WB::PopupMenu userPopup_;
  VX::LeftText nameLabel_;
  VX::TextEdit nameEdit_;
  VX::LeftText categoryLabel_;
  VX::PopUp categoryPopup_;
  VX::RadioButton everyoneRadio_;
  VX::RadioButton customAccessRadio_;
  VX::Button usersAndRolesButton_;
  VX::RadioButton automaticLibrariesRadio_;
  VX::RadioButton customLibrariesRadio_;
  VX::Button librariesButton_;
  VX::Button backupButton_;
  WB::PopupControl shareMenu_;

  QN::UniString projectName_;
  QN::CountedPtr<OrvaneInfo> settings_;
  QN::UniString user_;
  QN::UniString password_;
  QN::UniString passwordHost_;  // the server password_ was given for; empty: none known
  bool nameValid_ = true;
  bool withoutJoining_ = false;
  ServerFilter filter_;
  std::unique_ptr<ServerPopupManager> serverPopupManager_;
  std::unique_ptr<UserPopupManager> userPopupManager_;
  QN::UniString initialHost_;
  short initialPort_ = 0;
  Orvane::Server::ManagementTool::GUI::OVProjectCategoryPopupManager categoryManager_;
  IBrowseShareableProjectCallback* callback_ = nullptr;
  MemberSet members_;
  ScheduleSet schedules_;
};

}  // namespace OVC
