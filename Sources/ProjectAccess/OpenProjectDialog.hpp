#pragma once

#include <cstdint>
#include <memory>

#include <FTM/FileTypeManager.hpp>
#include <IO/Location.hpp>
#include <OVCB/Identified.hpp>
#include <OVCB/Timer.hpp>
#include <QN/Array.hpp>
#include <QN/Ref.hpp>
#include <QN/String.hpp>
#include <QN/UniString.hpp>
#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/CheckBox.hpp>
#include <VX/LeftText.hpp>
#include <VX/ListBox.hpp>
#include <VX/ListBoxObserver.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/PopUp.hpp>
#include <VX/PopUpObserver.hpp>
#include <VX/RightText.hpp>
#include <VX/Separator.hpp>
#include <VX/SingleSelListBox.hpp>
#include <VX/SingleSelListView.hpp>
#include <WB/PopupMenu.hpp>

#include "ManagementCore/ProjectInterface.hpp"
#include "ManagementCore/ProjectRepositoryManager.hpp"
#include "ProjectAccess/ProjectConnectionInfo.hpp"
#include "ProjectAccess/ProjectConnectionInfoRef.hpp"
#include "ProjectAccess/ProjectDiscovery.hpp"
#include "ProjectAccess/ProjectDiscoveryObserver.hpp"
#include "ProjectAccess/ServerPopupManagerForOpen.hpp"
#include "ServerAccess/OrvaneInfo.hpp"
#include "ServerAccess/ServerPopupManagerObserver.hpp"
#include "ServerAccess/UserPopupManager.hpp"
#include "ServerAccess/UserPopupManagerObserver.hpp"

namespace OVC::Inner {

// One entry of the open dialog's shared row list: a row and whether it is offline (known only from a local
// cache, and no checked, reachable server of the server pop-up has its address and port).
//
// Thread rules: user-interface thread only.
struct ListProjectConnectionInfoRef : ProjectConnectionInfoRef {
  ListProjectConnectionInfoRef(const ProjectConnectionInfoRef& row, bool isOffline)
      : ProjectConnectionInfoRef(row), offline(isOffline) {}
  bool offline = false;
};

// The modal dialog (32000) in which a user picks a shared project to open or join, or a travel pack to
// import. It lists the user's projects from the local caches and from its own project discovery, merged so
// that each project shows once; animates the list header's icon while the two discovery scans run; keeps the
// column widths in the dialog library's user data for the rest of the process and beyond; and, when it
// closes, remembers the user and the password it used in the client settings and saves them. The password is
// stored only for the server it was given for (the server the server pop-up logged in to, the chosen row's
// server, or the last server for the user pop-up's password); it becomes the user's default password only
// when that server is the client settings' last server.
//
// A row's version lookup in all-servers mode sends only a password remembered for the row's server, or the
// dialog's password to a server the user entered by hand or passed in; a server merely found on the network
// gets no password and no lookup.
//
// Thread rules: user-interface thread only.
class OpenProjectDialog : public VX::ModalDialog,
                          public VX::PanelObserver,
                          public VX::ButtonItemObserver,
                          public VX::ListBoxObserver,
                          public VX::PopUpObserver,
                          public ProjectDiscoveryObserver,
                          public Orvane::Server::ManagementTool::GUI::UserPopupManagerObserver,
                          public Orvane::Server::ManagementTool::GUI::ServerPopupManagerObserver,
                          public OVCB::Identified {
 public:
  using OrvaneInfo = Orvane::Server::ManagementTool::GUI::OrvaneInfo;
  using ServerFilter = Orvane::Server::ManagementTool::GUI::ServerFilter;
  using ServerPopupManager = Orvane::Server::ManagementTool::GUI::ServerPopupManager;
  using UserPopupManager = Orvane::Server::ManagementTool::GUI::UserPopupManager;

  static constexpr VX::ResourceId kDialogId = 32000;
  enum Item : short {
    kOpenButton = 1,
    kCancelButton = 2,
    kServerPopup = 4,
    kUserPopup = 5,
    kProjectList = 6,
    kHiddenList = 7,
    kCategoryLabel = 8,
    kCategoryPopup = 9,
    kNewInstanceCheck = 10,
    kVersionText = 11,
    kSeparator = 12,
    kImportButton = 13,
  };
  // The key (a special key code) that runs the two discovery scans again.
  static constexpr short kRefreshKey = -20;

  enum Result : int32_t { Cancelled = 0, TravelPackChosen = 1, ProjectChosen = 2 };
  // What the dialog asks before it accepts a chosen project.
  enum AdministratorCheck : int32_t { NoCheck = 0, AdminDialog1 = 1, AdminDialog2 = 2 };

  struct Options {
    const ServerFilter* filter = nullptr;
    bool includeCached = false;
    bool selectMode = false;
    bool offerExtras = true;  // the new-instance box and the travel pack import
    bool showJoinInfo = false;
    AdministratorCheck administratorCheck = NoCheck;
  };

  // `project` is the caller's current project (server, port, project name, user and password); its server
  // and project are preselected until the user changes something.
  OpenProjectDialog(const Options& options, const ProjectConnectionInfo& project);
  ~OpenProjectDialog() override;

  Result Execute();
  // The fields of the row accepted with Open (else of the selected row); false when there is none.
  bool GetSelectedProject(ProjectConnectionInfo& project) const;
  IO::Location GetTravelPackLocation() const { return travelPack_; }
  bool IsNewInstanceChecked() const;
  bool GetShowJoinInfo() const { return showJoinInfo_; }

  // The entries of the last rebuild, in list order.
  static const QN::Array<ListProjectConnectionInfoRef>& GetSharedRows();

 private:
  class TimerIsUpTask;

  // VX
  void PanelOpened(const VX::PanelOpenEvent& event) override;
  void PanelHotkeyPressed(const VX::PanelHotKeyEvent& event, bool* processed) override;
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;
  void ListBoxSelectionChanged(const VX::ListBoxSelectionEvent& event) override;
  void ListBoxDoubleClicked(const VX::ListBoxDoubleClickEvent& event) override;
  void ListBoxHeaderItemClicked(const VX::ListBoxHeaderItemClickEvent& event) override;
  void PopUpChanged(const VX::PopUpChangeEvent& event) override;
  // The steps of the constructor.
  void HideItemsNotOffered();
  void AttachObservers();
  void SetUpProjectList();
  void ListRememberedServersProjects();
  // Discovery
  void LanProjectsChanged() override { RebuildProjectList(); }
  void WebProjectsChanged() override { RebuildProjectList(); }
  void LanProjectsScanFinished() override { ScanFinished(1); }
  void WebProjectsScanFinished() override { ScanFinished(1); }
  // Pop-ups
  void _SelectionChanged(int marker, UserPopupManager& manager) override;
  void ServerChanged(UserPopupManager& manager, const QN::UniString& host, short port) override;
  void _SelectionChanged(int marker, ServerPopupManager& manager) override;
  void UserChanged(ServerPopupManager& manager, const QN::UniString& user, const QN::UniString& password) override;
  void ServerListIsComplete(ServerPopupManager& manager) override;

  // The rows.
  void RebuildProjectList();
  // Whether a checked, reachable pop-up server serves the cached row `row`; marks it deleted from the
  // server when one of them does not know its project id.
  bool CheckCachedRowOnServers(ExtendedProjectConnectionInfo& row) const;
  void RebuildCategoryPopUp();
  void FillProjectList();
  void ReadCategoryFilter();
  void ClearProjectList();
  void ClearCategoryPopUp();
  // The selected row, null when none. A counted reference: a server call that waits runs the message loop
  // (its waiting dialog), where a discovery's result may rebuild the list and drop the rows it held.
  ProjectConnectionInfoRef SelectedRow() const;

  // Columns.
  bool LoadColumnWidths();
  void StoreColumnWidths();
  void ApplyColumnWidths();

  // Refresh and busy indicator.
  void Refresh();
  void StartDiscoveryRuns();
  void SetDiscoveryServerFilter(bool forgetProject);
  void StartBusyIndicator(int32_t scans);
  void AdvanceBusyIcon();
  void ScanFinished(int32_t scans);
  void SetIdleIcon();

  // User, server and selection.
  // `passwordHost` is the server `password` was given for.
  void SetUser(const QN::UniString& user, const QN::UniString& password, const QN::UniString& passwordHost);
  void TakeUserFromPopUp();
  void ForgetUser();
  void UpdateTitle();
  void UpdateOpenButton();
  void FetchServerProjects();
  void ShowSelectedProjectVersion();
  // The password that may go to `host` for the version lookup in all-servers mode; empty when none may.
  QN::UniString LookupPassword(const QN::UniString& host, uint16_t port) const;
  void OpenSelectedProject();
  bool PassesAdministratorCheck(const ExtendedProjectConnectionInfo& row) const;
  void ImportTravelPack();
  // At closing: the password under the server it was given for (see the class comment).
  void RememberPassword();

  VX::Button openButton_;
  VX::Button cancelButton_;
  VX::PopUp serverPopup_;
  WB::PopupMenu userPopup_;
  VX::SingleSelListBox list_;
  VX::SingleSelListView hiddenList_;
  VX::LeftText categoryLabel_;
  VX::PopUp categoryPopup_;
  VX::CheckBox newInstance_;
  VX::RightText version_;
  VX::Separator separator_;
  VX::Button importButton_;
  FTM::FileTypeManager travelPackTypes_;  // the travel pack file type of the import's file dialog

  QN::CountedPtr<OrvaneInfo> settings_;
  QN::UniString user_;
  QN::UniString password_;
  QN::UniString passwordHost_;  // the server password_ was given for; empty: none known
  QN::UniString categoryFilter_;
  QN::UniString chosenCategory_;  // the user's last choice in the category pop-up; empty: all categories
  std::unique_ptr<ProjectDiscovery> discovery_;
  std::unique_ptr<OVC::ServerPopupManagerForOpen> serverPopupManager_;
  std::unique_ptr<UserPopupManager> userPopupManager_;
  std::unique_ptr<OVCB::Inner::Timer> busyTimer_;
  short refreshKeyId_ = 0;
  int32_t pendingScans_ = 0;
  Options options_;
  bool showJoinInfo_;
  QN::UniString rememberedServer_;
  uint16_t rememberedPort_;
  QN::UniString rememberedProject_;
  bool serverChosen_ = false;  // the user chose a server in the server pop-up
  // The row accepted with Open, null when none: held, not its item, as a rebuild during the administrator
  // check or an alert renumbers the items.
  ProjectConnectionInfoRef chosenRow_;
  IO::Location travelPack_;
  bool serverColumnShown_ = true;
  Orvane::Server::ManagementTool::Core::ProjectRepositoryManager repositoryManager_;
  Orvane::Server::ManagementTool::Core::ProjectRepositoryManager::ProjectList serverProjects_;
};

// The "Join Project" information (dialog 32004) shown before a user joins `projectName`.
//
// Thread rules: user-interface thread only.
class LoginInfoDialog : public VX::ModalDialog, public VX::ButtonItemObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 32004;
  enum Item : short { kOkButton = 1, kMessageText = 4, kDoNotShowCheck = 5 };

  explicit LoginInfoDialog(const QN::UniString& projectName);
  ~LoginInfoDialog() override;
  // True when closed with OK.
  bool Run();
  bool IsDoNotShowChecked() const { return doNotShow_.IsChecked(); }

 private:
  void ButtonClicked(const VX::ButtonClickEvent& event) override;

  VX::Button okButton_;
  VX::LeftText message_;
  VX::CheckBox doNotShow_;
};

// Builds the dialog's shared row list, empty, when the library loads; its row names it in the exit list.
void BuildSharedProjectRows(const char* row);

// The travel pack file type from the library's texts: description ("Fendrel Orvane Travel Pack"), extension
// ("ovtravel") and the creator and type codes ("QNFD", "TRAV"), each code packed first character first and then
// read in host byte order as resources store it.
void GetTravelPackFileType(QN::String& description, QN::String& extension, unsigned int& creator, unsigned int& type);

}  // namespace OVC::Inner
