#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <Orvane/Protocol/SessionInfo.hpp>
#include <QN/Array.hpp>
#include <QN/Lock.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/Thread.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UniString.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/IconButton.hpp>
#include <VX/LeftText.hpp>
#include <VX/ListBoxObserver.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/Splitter.hpp>
#include <VX/SplitterObserver.hpp>
#include <VX/TabPage.hpp>
#include <VX/UserControlObserver.hpp>

#include "Monitoring/EventLogObserver.hpp"
#include "Monitoring/EventLogUpdater.hpp"
#include "Monitoring/ListBoxPresenceUpdater.hpp"
#include "UserInterface/UsersPageMembers.hpp"

namespace WR {
class IRollPanel;
}

namespace Orvane::Server::ManagementTool::GUI {

// The "Users and Roles" page (32230) of the project settings for servers of the second management generation,
// and of the users-and-roles dialog: the project's members with their roles (UsersPageMembers), edited in the
// creator's member set as the user works, and below a splitter the users joined to the project now, each with
// the latest action the project's event log holds of them and whether they are online, whom an editor may
// force to leave or anyone may send a message.
//
// Users and roles are read on a collector thread of the page's own when it opens and taken over at an idle
// event. The joined users come from the monitoring: at the first idle event an event-log updater starts on a
// thread of its own (its first delivery, the cached rows, is dropped); its first fresh delivery starts a
// presence updater on another. The page writes nothing to the server for members or roles: its owner reads
// the member set and the change record (IsChanged, IsEveryoneChanged, GetModifiedUsers) after its dialog
// closed confirmed. Forcing a user to leave and sending a message go to the server at once.
//
// Closing the page (or destroying it) stops and joins every thread it started. What cannot be started (a
// thread, or the monitoring cache) is logged and tried again only when the page opens again; the page goes on
// without it: without the collector it stays empty, without the log updater the joined list is shown
// unavailable (disabled, not waiting), without the presence updater nobody is shown online.
//
// Thread rules: user-interface thread only. SetUsersAndRoles (the collector's thread), RefreshLog and
// UpdateDone (the log updater's thread) and RefreshPresenceInfo (the presence updater's thread): any thread.
class PSUsersPage_14 : public VX::TabPage,
                       public VX::PanelObserver,
                       public VX::ListBoxObserver,
                       public VX::ButtonItemObserver,
                       public VX::UserControlObserver,
                       public VX::SplitterObserver,
                       public EventLogObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 32230;
  enum Item : short {
    kRolePopUp = 1,
    kUsersLabel = 2,
    kUsersList = 3,
    kRemoveButton = 4,
    kAddPopUp = 5,
    kSplitter = 6,
    kJoinedLabel = 7,
    kJoinedList = 8,
    kForceToLeaveButton = 9,
    kSendMessageButton = 10,
  };
  // The joined list's columns: presence icon, user, action, size, time.
  enum JoinedColumn : short { kPresenceColumn = 1, kUserColumn, kActionColumn, kSizeColumn, kTimeColumn };
  static constexpr VX::ResourceId kForceToLeaveAlertId = 32010;
  static constexpr VX::ResourceId kOnlineIcon = 31044;
  static constexpr VX::ResourceId kOfflineIcon = 31045;

  using OpenMode = UsersPageMembers::OpenMode;
  using MemberSet = UsersPageMembers::MemberSet;
  using RowData = UsersPageMembers::RowData;
  using GroupUser = UsersPageMembers::GroupUser;
  using SortMethod = UsersPageMembers::SortMethod;
  using Users = UsersPageMembers::Users;
  using Roles = UsersPageMembers::Roles;
  using Sessions = QN::PagedArray<Orvane::Protocol::SessionInfo, 8>;

  // The page on `panel`'s tab control with the joined users shown, or null for a null panel or a page that
  // cannot be built (never throws). REQUIRES: `members` outlives the page.
  static PSUsersPage_14* Create(const QN::UniString& projectId, MemberSet& members, WR::IRollPanel* panel,
                                OpenMode mode);

  // `projectId` may be empty (a project not made yet). REQUIRES: `members` outlives the page.
  PSUsersPage_14(MemberSet& members, const VX::TabControl& tabControl, OpenMode mode, const QN::UniString& projectId,
                 bool showJoinedUsers);
  ~PSUsersPage_14() override;

  bool IsChanged() const { return members_.IsChanged(); }
  bool IsEveryoneChanged() const { return members_.IsEveryoneChanged(); }
  // Login names of the edited members, in edit order, repeats kept.
  const QN::Array<QN::UniString>& GetModifiedUsers() const { return members_.GetModifiedUsers(); }

  // The collector's hand-over; the next idle event takes the data over. Display names that several users
  // share get each user's login name appended to the last name.
  void SetUsersAndRoles(Users users, Roles roles) QN_EXCLUDES(dataLock_);

  // EventLogObserver, from the updaters' threads.
  void RefreshLog(Rows rows, uint32_t token) override QN_EXCLUDES(logLock_);
  void RefreshPresenceInfo(PresenceIds presenceIds) override QN_EXCLUDES(logLock_);
  void UpdateDone() override;

  // The load-time objects of the page class: the texts "Everyone", "Default" and "Custom".
  static void BuildEveryoneString(const char* row);
  static void BuildDefaultRoleNameString(const char* row);
  static void BuildCustomRoleNameString(const char* row);

 private:
  void PanelOpened(const VX::PanelOpenEvent& event) override;
  void PanelIdle(const VX::PanelIdleEvent& event) override;
  void PanelClosed(const VX::PanelCloseEvent& event) override;
  void PanelResizeEntered(const VX::PanelResizeEvent& event) override;
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void PanelResizeExited(const VX::PanelResizeEvent& event) override;
  void ListBoxSelectionChanged(const VX::ListBoxSelectionEvent& event) override;
  void ListBoxHeaderItemClicked(const VX::ListBoxHeaderItemClickEvent& event) override;
  short ListBoxHeaderItemResized(const VX::ListBoxHeaderItemResizeEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;
  void UserControlChanged(const VX::UserControlChangeEvent& event) override;
  void SplitterDragged(const VX::SplitterDragEvent& event) override;

  void Init();
  void LayoutTabfields();
  void HideJoinedArea();
  void TakeOverData() QN_EXCLUDES(dataLock_);
  void StartCollector();
  void StopCollector();
  void UpdateForceToLeave();

  // The joined-users area.
  void ReopenJoinedArea() QN_EXCLUDES(logLock_);
  void StartLogUpdater();
  void ShowJoinedUnavailable();
  void StartPresenceUpdater() QN_REQUIRES(logLock_);
  void StopLogUpdater();
  void StopPresenceUpdater() QN_EXCLUDES(logLock_);
  void AnimateBusyIcon();
  void UpdateJoinedUsers();
  void UpdateJoinedUsers(const Sessions& sessions);
  void RefreshUI() QN_EXCLUDES(logLock_);
  void ClearJoinedListBox();
  void ResetJoinedList() QN_EXCLUDES(logLock_);
  // The login of the selected joined user; empty when none is selected.
  QN::UniString SelectedJoinedLogin() const;
  void ForceToLeave();
  void SendMessage();
  bool ReadProjectPorts(uint16_t& modelPort, uint16_t& managementPort) const;

  static UsersPageMembers::ClassState classState;

  QN::UniString projectId_;
  bool showJoined_;

  WB::PopupControl rolePopUp_;
  VX::LeftText usersLabel_;
  VX::SingleSelListBox usersList_;
  VX::Button removeButton_;
  WB::PopupMenu addPopUp_;
  VX::Splitter splitter_;
  VX::LeftText joinedLabel_;
  VX::SingleSelListBox joinedList_;
  VX::IconButton forceButton_;
  VX::IconButton messageButton_;
  UsersPageMembers members_;

  // The collector's hand-over.
  QN::Lock dataLock_;
  Users deliveredUsers_ QN_GUARDED_BY(dataLock_);
  Roles deliveredRoles_ QN_GUARDED_BY(dataLock_);
  bool dataReady_ QN_GUARDED_BY(dataLock_) = false;
  std::unique_ptr<QN::Thread> collectorThread_;

  // The joined-users area. The log lock guards what the updaters deliver, the presence updater (made on the
  // log thread) and the closing flag, which keeps the log thread from making one after the close looked (until
  // the page opens again).
  QN::Lock logLock_;
  EventLogObserver::Rows logRows_ QN_GUARDED_BY(logLock_);
  PresenceIds presenceIds_ QN_GUARDED_BY(logLock_);
  bool refresh_ QN_GUARDED_BY(logLock_) = false;
  bool closing_ QN_GUARDED_BY(logLock_) = false;
  // Set when the presence updater's thread could not be started; it is not tried again while the page is open.
  bool presenceUnavailable_ QN_GUARDED_BY(logLock_) = false;
  QN::RunnableTask presenceTask_ QN_GUARDED_BY(logLock_);
  std::unique_ptr<QN::Thread> presenceThread_ QN_GUARDED_BY(logLock_);
  // Only the log thread reads and clears it while its updater runs.
  std::atomic<bool> skipFirstLog_{true};
  // Set on the log thread when its updater ended by itself; the user-interface thread then lets it go.
  std::atomic<bool> logEnded_{false};
  std::atomic<uint64_t> logThreadId_{0};
  // Written on the user-interface thread only while no log thread runs.
  QN::RunnableTask logTask_;
  EventLogUpdater* logUpdater_ = nullptr;
  std::unique_ptr<QN::Thread> logThread_;

  // Set when the log updater could not be made or started.
  bool monitoringUnavailable_ = false;
  bool animating_ = true;
  int64_t lastAnimationTick_ = 0;
  Sessions joinedSessions_;
  std::vector<QN::UniString> joinedKeys_;  // login/user id/project id of each joined row, in row order
  std::vector<float> joinedFractions_;
  float resizeUsersHeight_ = 0;
  float resizePosition_ = 0;
  bool resizing_ = false;
};

}  // namespace Orvane::Server::ManagementTool::GUI
