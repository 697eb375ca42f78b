/*
 * Shows a project's members in one list and the users who have joined the project in a second one,
 * fed by background threads. The collector delivers users and roles once, under dataLock_; the log
 * and presence updaters deliver rows and online keys under logLock_ and raise refresh_. Those
 * threads only store data: PanelIdle, on the user-interface thread, takes it over, rebuilds the
 * joined list and replaces a log updater that has ended. Closing or destroying the page has to
 * stop the threads before anything they call into goes away.
 */
#include "UserInterface/PSUsersPage_14.hpp"

#include <new>

#include <QN/Clock.hpp>
#include <QN/HashTable.hpp>
#include <QN/Log.hpp>
#include <QN/Synchronized.hpp>
#include <VX/Dialog.hpp>
#include <WR/IRollPanel.hpp>

#include "Base/UIUtilities.hpp"
#include "ManagementCore/ProjectInterface.hpp"
#include "ManagementCore/ProjectRepositoryManager.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "Messaging/UserUtils.hpp"
#include "Monitoring/BinCacheHandler.hpp"
#include "UserInterface/EditCustomRoleDialog_14.hpp"
#include "UserInterface/PSUsersPageDataCollector.hpp"
#include "UserInterface/ProjectSettingsMailDialog.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

constexpr short kJoinedStrings = 32160;
// The joined list's header texts "User", "Action", "Size" and "Time", by column 2 to 5.
constexpr short kJoinedHeaders[] = {3, 4, 11, 12};
// The joined list's column widths as parts of the users list's width.
constexpr float kJoinedWidths[] = {0.08f, 0.25f, 0.32f, 0.15f, 0.20f};
constexpr short kLeft = 0;
constexpr short kRight = -1;
constexpr short kTruncateEnd = 1;
// The smallest height the splitter leaves either list.
constexpr int kMinimumListHeight = 50;
// The session kind the joined list shows.
constexpr int32_t kJoinedSessionKind = 2;
// The least time between two steps of the wait icon; idle events may come more often.
constexpr int64_t kAnimationStepMs = 100;

const QN::LogLine kCollectorFailed{"OVClient", QN::LogLevel::Error,
                                   "Users page: the users and roles cannot be read: %"};
const QN::LogLine kMonitoringFailed{"OVClient", QN::LogLevel::Error,
                                    "Users page: the joined users cannot be followed: %"};
const QN::LogLine kPresenceFailed{"OVClient", QN::LogLevel::Error,
                                  "Users page: whether the joined users are online cannot be followed: %"};
const QN::LogLine kForceFailed{"OVClient", QN::LogLevel::Error, "Users page: forcing % to leave failed: %"};

using Core::ServerConnectionManager;

// The login part of a joined row's key "login/userId/projectId".
QN::UniString LoginOf(const QN::UniString& key) { return key.GetSubstring(0, key.FindFirst(u'/')); }

// Display names that several logins share get each row's login appended.
void MakeUsersUnique(EventLogObserver::Rows& rows) {
  // Two passes, because a name proves to be shared only when a second login turns up, and the rows
  // before it need the login too. Example: rows Kim/k1, Kim/k1, Kim/k2 become "Kim (k1)", "Kim
  // (k1)" and "Kim (k2)"; a repeat of the same login alone changes nothing.
  QN::HashTable<QN::UniString, QN::UniString> firstLogin;
  QN::HashSet<QN::UniString> shared;
  for (const LogDataLine& row : rows) {
    const QN::UniString* login = firstLogin.GetPtr(row.GetUser());
    if (login == nullptr) {
      firstLogin.Put(row.GetUser(), row.GetLoginName());
    } else if (*login != row.GetLoginName()) {
      shared.Add(row.GetUser());
    }
  }
  for (LogDataLine& row : rows) {
    // Only the shown name changes. The login name stays as it was, and RefreshUI finds a user's
    // rows by it.
    if (shared.Contains(row.GetUser())) row.SetUser(row.GetUser() + " (" + row.GetLoginName() + ")");
  }
}

// Cancels, waits for the end and empties the pointer, so a second call does nothing. Never call it
// with dataLock_ or logLock_ held: the thread may be waiting for that lock in a delivery and the
// join would then never return.
void StopThread(std::unique_ptr<QN::Thread>& thread) {
  if (!thread) return;
  thread->Cancel();
  thread->Join(/*interruptible=*/false);
  thread.reset();
}

}  // namespace

UsersPageMembers::ClassState PSUsersPage_14::classState;

void PSUsersPage_14::BuildEveryoneString(const char* row) {
  UsersPageMembers::BuildText(classState.everyone, "Everyone", row);
}

void PSUsersPage_14::BuildDefaultRoleNameString(const char* row) {
  UsersPageMembers::BuildText(classState.defaultRoleName, "Default", row);
}

void PSUsersPage_14::BuildCustomRoleNameString(const char* row) {
  UsersPageMembers::BuildText(classState.customRoleName, "Custom", row);
}

PSUsersPage_14* PSUsersPage_14::Create(const QN::UniString& projectId, MemberSet& members, WR::IRollPanel* panel,
                                       OpenMode mode) {
  if (panel == nullptr) return nullptr;
  try {
    auto page = std::make_unique<PSUsersPage_14>(members, panel->GetTabControl(), mode, projectId,
                                                 /*showJoinedUsers=*/true);
    // An invalid page is deleted by the unique_ptr on this return.
    if (!page->IsValid()) return nullptr;
    return page.release();
  } catch (const std::bad_alloc&) {
  } catch (const QN::QNException& e) {
    QN::dbChannel.Print(e);
  }
  return nullptr;
}

PSUsersPage_14::PSUsersPage_14(MemberSet& members, const VX::TabControl& tabControl, OpenMode mode,
                               const QN::UniString& projectId, bool showJoinedUsers)
    : VX::TabPage(tabControl, OVC::GetLibResModule(), kDialogId),
      projectId_(projectId),
      showJoined_(showJoinedUsers),
      rolePopUp_(*this, kRolePopUp),
      usersLabel_(*this, kUsersLabel),
      usersList_(*this, kUsersList),
      removeButton_(*this, kRemoveButton),
      addPopUp_(*this, kAddPopUp),
      splitter_(*this, kSplitter),
      joinedLabel_(*this, kJoinedLabel),
      joinedList_(*this, kJoinedList),
      forceButton_(*this, kForceToLeaveButton),
      messageButton_(*this, kSendMessageButton),
      members_(members, {usersList_, rolePopUp_, addPopUp_, removeButton_}, UsersPageMembers::Generation::Second, mode,
               classState,
               {.editCustomRole =
                    [](UsersPageMembers::ProjectMember& member, bool isGroup) {
                      EditCustomRoleDialog_14 dialog(&member, isGroup);
                      dialog.Invoke();
                      return dialog.IsChanged();
                    },
                .listRebuilt = [this] { ResetJoinedList(); },
                .statusUpdated = [this] { UpdateForceToLeave(); }}) {
  Attach(static_cast<VX::PanelObserver&>(*this));
  rolePopUp_.Attach(static_cast<VX::UserControlObserver&>(*this));
  addPopUp_.Attach(static_cast<VX::UserControlObserver&>(*this));
  usersList_.Attach(static_cast<VX::ListBoxObserver&>(*this));
  joinedList_.Attach(static_cast<VX::ListBoxObserver&>(*this));
  for (VX::Item* button : {static_cast<VX::Item*>(&removeButton_), static_cast<VX::Item*>(&forceButton_),
                           static_cast<VX::Item*>(&messageButton_)}) {
    button->Attach(static_cast<VX::ButtonItemObserver&>(*this));
  }
  splitter_.Attach(static_cast<VX::SplitterObserver&>(*this));
  // Nobody is selected yet; UpdateForceToLeave enables the button once a selection allows it.
  forceButton_.Disable();
  // Init sets up the joined list's columns and has to come before the layout. With
  // joinedFractions_ still empty, LayoutTabfields sets only the joined list's header texts and
  // leaves the widths from Init.
  Init();
  LayoutTabfields();
  UsersPageMembers::ReloadTexts(classState);
  // Everything the threads deliver is shown from PanelIdle, so without idle events both lists
  // would stay empty.
  EnableIdleEvent();
  if (VX::Dialog* dialog = GetParentDialog()) dialog->EnableIdleEvent(/*sendToChildren=*/true);
}

PSUsersPage_14::~PSUsersPage_14() {
  // A page destroyed without closing still stops every thread that could call it.
  StopPresenceUpdater();
  // Stopped after the presence updater, whose stop also sets closing_: a log delivery arriving in
  // between can no longer start a new presence thread.
  StopLogUpdater();
  StopCollector();
  Detach(static_cast<VX::PanelObserver&>(*this));
  rolePopUp_.Detach(static_cast<VX::UserControlObserver&>(*this));
  addPopUp_.Detach(static_cast<VX::UserControlObserver&>(*this));
  usersList_.Detach(static_cast<VX::ListBoxObserver&>(*this));
  joinedList_.Detach(static_cast<VX::ListBoxObserver&>(*this));
  for (VX::Item* button : {static_cast<VX::Item*>(&removeButton_), static_cast<VX::Item*>(&forceButton_),
                           static_cast<VX::Item*>(&messageButton_)}) {
    button->Detach(static_cast<VX::ButtonItemObserver&>(*this));
  }
  splitter_.Detach(static_cast<VX::SplitterObserver&>(*this));
}

void PSUsersPage_14::Init() {
  members_.Init();
  const short width = usersList_.GetItemWidth();
  joinedList_.SetTabFieldCount(kTimeColumn);
  joinedList_.SetHeaderFlags(/*hasHeader=*/true);
  short begin = 0;
  for (short column = kPresenceColumn; column <= kTimeColumn; ++column) {
    // Each column begins where the one before ended, and its width is cut to whole pixels.
    // Example: width 410 gives widths 32, 102, 131, 61 and 82, so the columns end at 32, 134, 265,
    // 326 and 408, two short of the full width.
    const short end = static_cast<short>(begin + static_cast<short>(width * kJoinedWidths[column - 1]));
    const short justification = column >= kSizeColumn ? kRight : kLeft;
    joinedList_.SetTabFieldProperties(column, begin, end, justification, kTruncateEnd, /*separator=*/false,
                                      /*status=*/true);
    joinedList_.SetHeaderItemSizeableFlag(column, /*sizeable=*/true);
    begin = end;
  }
}

void PSUsersPage_14::LayoutTabfields() {
  members_.LayoutTabfields();
  // Starts at the user column; the presence column gets no header text.
  for (short column = kUserColumn; column <= kTimeColumn; ++column) {
    joinedList_.SetHeaderItemText(column,
                                  OVC::GetLibResIndString(kJoinedStrings, kJoinedHeaders[column - kUserColumn]));
  }
  // Empty until a first resize has measured the columns; until then they keep the positions they
  // have.
  if (joinedFractions_.empty()) return;
  const short width = joinedList_.GetItemWidth();
  short begin = 0;
  for (size_t i = 0; i < joinedFractions_.size(); ++i) {
    const short column = static_cast<short>(i + 1);
    const bool last = i + 1 == joinedFractions_.size();
    // The last column runs to the full width and so takes up the pixels lost by cutting the
    // others.
    const short end = last ? width : static_cast<short>(begin + static_cast<short>(width * joinedFractions_[i]));
    joinedList_.SetTabFieldBeginEndPosition(column, begin, end);
    begin = end;
  }
}

// Runs on the collector's thread. The names are made unique on this call's own copies, so the lock
// is needed only for the hand-over at the end.
void PSUsersPage_14::SetUsersAndRoles(Users users, Roles roles) {
  QN::HashTable<QN::UniString, QN::UniString> firstLogin;
  QN::HashSet<QN::UniString> shared;
  for (const UsersPageMembers::User& user : users) {
    const QN::UniString name = user.GetName();
    const QN::UniString* login = firstLogin.GetPtr(name);
    if (login == nullptr) {
      firstLogin.Put(name, user.GetLoginName());
    } else if (*login != user.GetLoginName()) {
      shared.Add(name);
    }
  }
  // The second pass appends the login to the last name of each user whose display name belongs to
  // more than one login, the first one met included.
  for (UsersPageMembers::User& user : users) {
    if (shared.Contains(user.GetName())) user.SetLastName(user.GetLastName() + " (" + user.GetLoginName() + ")");
  }
  // Users, roles and the flag change under one lock, so TakeOverData finds either nothing or a
  // complete delivery.
  QN::Synchronized hold(dataLock_);
  deliveredUsers_ = std::move(users);
  deliveredRoles_ = std::move(roles);
  dataReady_ = true;
}

void PSUsersPage_14::PanelOpened(const VX::PanelOpenEvent&) {
  if (!showJoined_) HideJoinedArea();
  ReopenJoinedArea();
  StartCollector();
}

// A page opened again follows the joined users anew, their presence too, and tries the monitoring again.
void PSUsersPage_14::ReopenJoinedArea() {
  {
    // The log updater's thread reads both flags in StartPresenceUpdater, hence the lock.
    // monitoringUnavailable_ is used on the user-interface thread alone and needs none.
    QN::Synchronized hold(logLock_);
    closing_ = false;
    presenceUnavailable_ = false;
  }
  monitoringUnavailable_ = false;
  joinedList_.Enable();
}

// Without a collector the page stays empty, as when the collector fails.
void PSUsersPage_14::StartCollector() {
  auto thread = std::make_unique<QN::Thread>(QN::RunnableTask(new PSUsersPageDataCollector(this)));
  try {
    thread->Start();
  } catch (const QN::QNException& e) {
    QN::logger.Write(kCollectorFailed, e.GetMessage());
    return;
  }
  // Kept only after a successful start, so after a failed one StopCollector finds nothing to join.
  collectorThread_ = std::move(thread);
}

void PSUsersPage_14::HideJoinedArea() {
  for (VX::Item* item : {static_cast<VX::Item*>(&forceButton_), static_cast<VX::Item*>(&messageButton_),
                         static_cast<VX::Item*>(&joinedList_), static_cast<VX::Item*>(&splitter_),
                         static_cast<VX::Item*>(&joinedLabel_)}) {
    item->Hide();
  }
  // The users list takes over the height of the four hidden items, and the controls below it move
  // down by as much. Example: heights 120, 20, 16 and 6 free 162 pixels.
  const int freed =
      joinedList_.GetHeight() + messageButton_.GetHeight() + joinedLabel_.GetHeight() + splitter_.GetHeight();
  removeButton_.Move(0, freed);
  addPopUp_.Move(0, freed);
  usersList_.Resize(0, freed);
}

void PSUsersPage_14::PanelIdle(const VX::PanelIdleEvent&) {
  // The order matters: stopping an ended updater sets logUpdater_ to null, and the next line then
  // starts its successor in the same idle event. exchange takes the flag and clears it in one
  // step, so one end is handled once.
  if (logEnded_.exchange(false)) StopLogUpdater();
  if (logUpdater_ == nullptr && !monitoringUnavailable_) StartLogUpdater();
  AnimateBusyIcon();
  RefreshUI();
  TakeOverData();
}

void PSUsersPage_14::TakeOverData() {
  Users users;
  Roles roles;
  {
    QN::Synchronized hold(dataLock_);
    if (!dataReady_) return;
    // Cleared with the move, so a delivery is taken over once and later idle events return above.
    dataReady_ = false;
    users = std::move(deliveredUsers_);
    roles = std::move(deliveredRoles_);
  }
  try {
    // Done without the lock, on local copies. Delivering is the last thing the collector does, so
    // the join that follows has little to wait for.
    members_.TakeOver(users, roles);
    StopCollector();
  } catch (const QN::QNException& e) {
    QN::dbChannel.Print(e);
  }
}

void PSUsersPage_14::StopCollector() { StopThread(collectorThread_); }

void PSUsersPage_14::PanelClosed(const VX::PanelCloseEvent&) {
  // Goes first because it sets closing_, which keeps the log updater, still running at this point,
  // from starting another presence thread. The list is cleared once no thread is left.
  StopPresenceUpdater();
  StopLogUpdater();
  StopCollector();
  ClearJoinedListBox();
}

// --- The joined users -------------------------------------------------------------------------------------

void PSUsersPage_14::StartLogUpdater() {
  try {
    OVC::BinCacheHandlerRef cache(new OVC::BinCacheHandler(ServerConnectionManager::GetInstance().GetServerName()));
    auto* updater = new EventLogUpdater(this, cache, /*refreshProjects=*/true);
    // logTask_ holds the updater together with the thread, so the plain pointer logUpdater_ can be
    // used until StopLogUpdater clears them. logUpdater_ is set before logThread_, which lets
    // StopLogUpdater use it whenever there is a thread.
    logTask_ = QN::RunnableTask(updater);
    logUpdater_ = updater;
    logThread_ = std::make_unique<QN::Thread>(logTask_);
    // Stored before the start, because UpdateDone compares it on the new thread and could
    // otherwise run before the id is known.
    logThreadId_.store(logThread_->GetId());
    logThread_->Start();
  } catch (const QN::QNException& e) {
    QN::logger.Write(kMonitoringFailed, e.GetMessage());
    // Clears whatever part was set up before the exception. ShowJoinedUnavailable then sets the
    // flag that keeps PanelIdle from trying again at each idle event.
    StopLogUpdater();
    ShowJoinedUnavailable();
    return;
  }
  // The sessions are read once per updater, so each restart from PanelIdle also brings a new list
  // of joined users.
  UpdateJoinedUsers();
}

// Without the monitoring nobody can be listed: the area is shown unavailable and no longer waits, and it is
// not tried again while the page stays open.
void PSUsersPage_14::ShowJoinedUnavailable() {
  monitoringUnavailable_ = true;
  animating_ = false;
  joinedList_.SetHeaderButtonIcon(VX::Icon());
  joinedList_.Disable();
}

void PSUsersPage_14::StopLogUpdater() {
  if (logThread_) {
    // Finish tells the updater to end before its thread is cancelled and joined. logUpdater_ is
    // cleared only after the join, since the thread still uses it in UpdateDone.
    logUpdater_->Finish();
    StopThread(logThread_);
  }
  logUpdater_ = nullptr;
  logTask_ = QN::RunnableTask();
  logThreadId_.store(0);
}

void PSUsersPage_14::StartPresenceUpdater() {
  // RefreshLog calls this for each delivery with logLock_ held, which guards these members. A
  // running thread, a closing page or an earlier failure makes it return at once, so at most one
  // presence thread exists.
  if (closing_ || presenceUnavailable_ || presenceThread_) return;
  uint16_t modelPort = 0;
  uint16_t managementPort = 0;
  // The result is not needed: without known ports modelPort keeps its 0.
  ReadProjectPorts(modelPort, managementPort);
  presenceTask_ = QN::RunnableTask(new ListBoxPresenceUpdater(this, modelPort));
  presenceThread_ = std::make_unique<QN::Thread>(presenceTask_);
  try {
    presenceThread_->Start();
  } catch (const QN::QNException& e) {
    // The joined users are listed all the same, none of them as online.
    QN::logger.Write(kPresenceFailed, e.GetMessage());
    // Cleared so that no thread seems to be running; the flag then prevents a new attempt with
    // each delivery until the page is opened again.
    presenceThread_.reset();
    presenceTask_ = QN::RunnableTask();
    presenceUnavailable_ = true;
  }
}

void PSUsersPage_14::StopPresenceUpdater() {
  QN::RunnableTask task;
  std::unique_ptr<QN::Thread> thread;
  {
    // Task and thread are moved out under the lock but joined after it is released:
    // RefreshPresenceInfo takes logLock_ on the presence thread, and joining with it held could
    // wait forever. The local task keeps the updater alive for Finish and the join.
    QN::Synchronized hold(logLock_);
    closing_ = true;
    task = std::move(presenceTask_);
    thread = std::move(presenceThread_);
  }
  if (!thread) return;
  static_cast<ListBoxPresenceUpdater*>(task.GetRunnable())->Finish();
  StopThread(thread);
}

bool PSUsersPage_14::ReadProjectPorts(uint16_t& modelPort, uint16_t& managementPort) const {
  // Leaves the ports untouched without an updater; the callers therefore set them to 0 first.
  if (logUpdater_ == nullptr) return false;
  return logUpdater_->GetProjectPorts(projectId_, modelPort, managementPort);
}

void PSUsersPage_14::UpdateJoinedUsers() {
  uint16_t modelPort = 0;
  uint16_t managementPort = 0;
  // Without ports the server cannot be asked, so the joined users become an empty list and those
  // of the run before do not stay.
  if (!ReadProjectPorts(modelPort, managementPort)) {
    UpdateJoinedUsers(Sessions());
    return;
  }
  UpdateJoinedUsers(UserUtils::Instance().GetSessionList(projectId_, modelPort));
}

void PSUsersPage_14::UpdateJoinedUsers(const Sessions& sessions) { joinedSessions_ = sessions; }

void PSUsersPage_14::AnimateBusyIcon() {
  if (!animating_) return;
  const int64_t now = QN::Clock::SteadyMillis();
  // The step comes only after more than 100 ms: with the last one at 1000, an idle event at 1100
  // does nothing and one at 1101 moves the icon.
  if (now - lastAnimationTick_ <= kAnimationStepMs) return;
  SetNextWaitIcon(joinedList_);
  lastAnimationTick_ = now;
}

void PSUsersPage_14::RefreshLog(Rows rows, uint32_t) {
  // The first delivery is the cache's; the list waits for fresh rows.
  if (skipFirstLog_.exchange(false)) return;
  // The rows still belong to this call alone, so this longer work is done before the lock is
  // taken.
  MakeUsersUnique(rows);
  QN::Synchronized hold(logLock_);
  StartPresenceUpdater();
  logRows_ = std::move(rows);
  refresh_ = true;
}

// Runs on the presence thread. A change of presence alone also raises refresh_ and so rebuilds the
// whole joined list.
void PSUsersPage_14::RefreshPresenceInfo(PresenceIds presenceIds) {
  QN::Synchronized hold(logLock_);
  presenceIds_ = std::move(presenceIds);
  refresh_ = true;
}

void PSUsersPage_14::UpdateDone() {
  // Only the log updater's end matters; the user-interface thread lets its thread go at the next idle event.
  if (QN::Thread::GetCurrentThreadId() != logThreadId_.load()) return;
  // This runs on the updater's own thread, which cannot join itself; it therefore only sets a flag
  // for PanelIdle.
  logUpdater_->Finish();
  logEnded_.store(true);
}

void PSUsersPage_14::RefreshUI() {
  {
    QN::Synchronized hold(logLock_);
    if (!refresh_) return;
    // Cleared before the data is read: a delivery that arrives during the rebuild raises it again
    // and is shown at the next idle event.
    refresh_ = false;
  }
  joinedList_.DisableDraw();
  // Scroll position and selected login are read before the list is cleared, as both depend on its
  // old rows.
  const short scroll = joinedList_.GetScrollPosition();
  // The chosen user stays chosen wherever the rebuild puts the row, and nobody is chosen once that user left.
  const QN::UniString selectedLogin = SelectedJoinedLogin();
  short reselected = 0;
  ClearJoinedListBox();
  UserUtils::MemberList members;
  uint16_t modelPort = 0;
  uint16_t managementPort = 0;
  // Without ports the member list stays empty, no session matches a member below, and the list
  // ends up empty.
  if (ReadProjectPorts(modelPort, managementPort)) {
    members = UserUtils::Instance().GetMemberList(projectId_, static_cast<int16_t>(modelPort),
                                                  static_cast<int16_t>(managementPort));
  }
  for (const Orvane::Protocol::SessionInfo& session : joinedSessions_) {
    if (session.kind != kJoinedSessionKind) continue;
    const size_t member =
        members.FindFirstIf([&session](const Orvane::Server::Management::V2::ManagedProjectMember& m) {
          return m.GetUserId() == session.userId;
        });
    if (member == QN::MaxUIndex) continue;
    const QN::UniString& login = members[member].GetLoginName();
    LogDataLine latest;
    bool found = false;
    {
      // Held only for this search and released again for each session, so deliveries are not
      // blocked during the server request or while rows are added. The row is copied because
      // logRows_ may be replaced once the lock is gone.
      QN::Synchronized hold(logLock_);
      // Searches from the end, so the matching row nearest the end is taken. The index is tested
      // before it is lowered, which suits an unsigned type: three rows are visited as 2, 1, 0, and
      // no rows end the loop at once.
      for (size_t i = logRows_.GetSize(); i-- > 0 && !found;) {
        const LogDataLine& row = logRows_[i];
        if (row.GetProjectId() == projectId_ && row.GetLoginName() == login) {
          latest = row;
          found = true;
        }
      }
    }
    // A member without a log row for this project is left out.
    if (!found) continue;
    const short item = joinedList_.AppendItem();
    joinedList_.SetTabItemText(item, kUserColumn, latest.GetUser());
    joinedList_.SetTabItemText(item, kActionColumn, latest.GetOperationText());
    if (latest.HasIcon()) joinedList_.SetTabItemIcon(item, kActionColumn, latest.GetIcon());
    joinedList_.SetTabItemText(item, kSizeColumn, latest.GetSize());
    joinedList_.SetTabItemText(item, kTimeColumn, latest.GetTimeInDays());
    // Keeps joinedKeys_ in step with the list: item n belongs to joinedKeys_[n - 1], so each
    // appended item needs exactly one key. The same string is looked up in presenceIds_ below.
    joinedKeys_.push_back(login + "/" + session.userId + "/" + projectId_);
    // With several sessions of one login, the last of its rows becomes the selected one.
    if (!selectedLogin.IsEmpty() && login == selectedLogin) reselected = item;
  }
  if (reselected > 0) joinedList_.SelectItem(reselected);
  joinedList_.SetScrollPosition(scroll);
  joinedList_.EnableDraw();
  // Ends this updater's run after a refresh. When it reports its end, PanelIdle starts the next
  // one, which reads the sessions again.
  if (logUpdater_ != nullptr) logUpdater_->Finish();
  animating_ = false;
  joinedList_.SetHeaderButtonIcon(VX::Icon());
  {
    // presenceIds_ is replaced on the presence thread, hence the lock. Items count from 1 and keys
    // from 0; a row is online only if its whole key, such as "k1/u7/p3", is among the ids.
    QN::Synchronized hold(logLock_);
    for (size_t i = 0; i < joinedKeys_.size(); ++i) {
      const bool online = presenceIds_.Contains(joinedKeys_[i]);
      joinedList_.SetTabItemIcon(static_cast<short>(i + 1), kPresenceColumn,
                                 VX::Icon(online ? kOnlineIcon : kOfflineIcon, OVC::GetLibResModule()));
    }
  }
  // The rebuild may have dropped the selected user, so the button is judged again.
  UpdateForceToLeave();
}

// The joined list is emptied with every rebuild of the users list; once it has been shown, the next idle event
// shows it again from the sessions and rows it was built from, rather than only after the next delivery.
void PSUsersPage_14::ResetJoinedList() {
  joinedList_.DisableDraw();
  ClearJoinedListBox();
  joinedList_.EnableDraw();
  if (animating_) return;
  QN::Synchronized hold(logLock_);
  refresh_ = true;
}

// List and keys are always emptied together, because SelectedJoinedLogin finds the key by the
// row's number.
void PSUsersPage_14::ClearJoinedListBox() {
  joinedList_.DeleteAllItems();
  joinedKeys_.clear();
}

QN::UniString PSUsersPage_14::SelectedJoinedLogin() const {
  const short row = joinedList_.GetSelectedItem();
  // Row 0 means no selection. Row 3 reads the key at index 2, and a row without a key gives an
  // empty login, which callers treat as nobody.
  if (row < 1 || static_cast<size_t>(row) > joinedKeys_.size()) return QN::UniString();
  return LoginOf(joinedKeys_[static_cast<size_t>(row - 1)]);
}

// Only an editor may force someone out, and never himself.
void PSUsersPage_14::UpdateForceToLeave() {
  const QN::UniString login = SelectedJoinedLogin();
  forceButton_.SetStatus(members_.IsEditable() && !login.IsEmpty() &&
                         login != ServerConnectionManager::GetInstance().GetUserName());
}

void PSUsersPage_14::ForceToLeave() {
  const QN::UniString login = SelectedJoinedLogin();
  // The button's state carries the rules of UpdateForceToLeave, so testing it applies them here as
  // well.
  if (login.IsEmpty() || !forceButton_.IsEnabled()) return;
  // Only answer 1 goes ahead; any other leaves everything as it was.
  if (OVC::LibResAlert(kForceToLeaveAlertId) != 1) return;
  OVC::ProjectInterface project;
  int result = 0;
  {
    // The block returns the manager session before the logout is requested. The logout needs the
    // project read here, so it is skipped unless the result is 0.
    Core::ResourceSession<Core::ProjectRepositoryManager> manager =
        ServerConnectionManager::GetInstance().GetProjectManager();
    result = manager->GetProject(projectId_, project);
  }
  if (result == 0) {
    try {
      UserUtils::Instance().ForceUserLogoutFromProject(login, project);
    } catch (const QN::QNException& e) {
      QN::logger.Write(kForceFailed, login, e.GetMessage());
    }
  }
  ClearJoinedListBox();
  // With the updater gone, the next idle event starts a new one, which reads the sessions again
  // and so shows who is still joined. This happens after a failed attempt too.
  StopLogUpdater();
  UpdateForceToLeave();
}

void PSUsersPage_14::SendMessage() {
  const QN::UniString login = SelectedJoinedLogin();
  if (login.IsEmpty()) return;
  try {
    ProjectSettingsMailDialog dialog;
    UserUtils::LoginList recipients;
    recipients.Push(login);
    dialog.SetRecipients(recipients, projectId_);
    if (!dialog.Invoke()) return;
    UserUtils::LoginList failures;
    UserUtils::Instance().SendMail(projectId_, recipients, dialog.GetMailBody(), failures);
  } catch (const QN::QNException& e) {
    QN::dbChannel.Print(e);
  }
}

// --- Events -----------------------------------------------------------------------------------------------

void PSUsersPage_14::ListBoxSelectionChanged(const VX::ListBoxSelectionEvent& event) {
  // Both lists report here: the users list drives the member controls, the joined list only the
  // force button.
  if (event.GetSource() == &usersList_) {
    members_.UsersSelectionChanged();
  } else {
    UpdateForceToLeave();
  }
}

void PSUsersPage_14::ListBoxHeaderItemClicked(const VX::ListBoxHeaderItemClickEvent& event) {
  // Only the users list reacts to header clicks; clicks on the joined list's header are ignored.
  if (event.GetSource() == &usersList_) members_.HeaderClicked(event.GetHeaderItem());
}

short PSUsersPage_14::ListBoxHeaderItemResized(const VX::ListBoxHeaderItemResizeEvent& event) {
  if (event.GetSource() == &usersList_) LayoutTabfields();
  return 0;
}

void PSUsersPage_14::ButtonClicked(const VX::ButtonClickEvent& event) {
  const VX::Item* source = event.GetSource();
  if (source == &removeButton_) members_.RemoveSelected();
  if (source == &forceButton_) ForceToLeave();
  if (source == &messageButton_) SendMessage();
}

void PSUsersPage_14::UserControlChanged(const VX::UserControlChangeEvent& event) {
  if (event.GetSource() == &rolePopUp_) members_.RoleChosen();
  if (event.GetSource() == &addPopUp_) members_.AddChosen();
}

// The splitter's event gives its new top; the page moves it. A drag that would leave either list lower than
// the minimum moves nothing.
void PSUsersPage_14::SplitterDragged(const VX::SplitterDragEvent& event) {
  const int position = event.GetPosition();
  // Example: the splitter's top is at 200 and the event says 230, so delta is 30: the users list
  // grows by 30, and the joined list moves down 30 and loses 30, keeping its lower edge. Only the
  // list that would shrink is tested: a joined list 70 high would be left with 40, below 50, and
  // nothing moves.
  const int delta = position - splitter_.GetRect().GetTop();
  if (delta < 0 && usersList_.GetHeight() + delta < kMinimumListHeight) return;
  if (delta > 0 && joinedList_.GetHeight() - delta < kMinimumListHeight) return;
  BeginMoveResizeItems();
  usersList_.Resize(0, delta);
  joinedList_.MoveAndResize(0, delta, 0, -delta);
  for (VX::Item* item : {static_cast<VX::Item*>(&splitter_), static_cast<VX::Item*>(&joinedLabel_),
                         static_cast<VX::Item*>(&removeButton_), static_cast<VX::Item*>(&addPopUp_)}) {
    item->Move(0, delta);
  }
  EndMoveResizeItems();
  members_.LayoutTabfields();
}

void PSUsersPage_14::PanelResizeEntered(const VX::PanelResizeEvent&) {
  const int height = GetClientHeight();
  // The splitter's place as a share of the page height; a height of 0 gives 0 and avoids dividing
  // by it.
  resizePosition_ = height > 0 ? static_cast<float>(splitter_.GetRect().GetTop()) / static_cast<float>(height) : 0;
  resizeUsersHeight_ = static_cast<float>(usersList_.GetHeight());
  joinedFractions_.clear();
  const short width = joinedList_.GetItemWidth();
  // A width of 0 ends the loop at once; joinedFractions_ then stays empty and LayoutTabfields
  // leaves the columns alone.
  for (short column = 1; column <= joinedList_.GetTabFieldCount() && width > 0; ++column) {
    joinedFractions_.push_back(static_cast<float>(joinedList_.GetHeaderItemWidth(column)) / static_cast<float>(width));
  }
  resizing_ = true;
}

void PSUsersPage_14::PanelResized(const VX::PanelResizeEvent& event) {
  const int dx = event.GetHorizontalChange();
  const int dy = event.GetVerticalChange();
  // Without the joined area the users list takes the whole change and the controls below it
  // follow.
  if (!showJoined_) {
    usersList_.Resize(dx, dy);
    removeButton_.Move(0, dy);
    addPopUp_.Move(dx, dy);
    LayoutTabfields();
    return;
  }
  // A tab page may be resized without being told that a resize begins.
  if (!resizing_) PanelResizeEntered(event);
  // The height is kept as a float, so small steps add up and are not lost. Example: with the
  // splitter at 0.6 of the height, each pixel adds 0.3; three single steps change nothing, and the
  // fourth reaches 1.2 and makes the list one pixel higher.
  resizeUsersHeight_ += 0.5f * resizePosition_ * static_cast<float>(dy);
  const int h = static_cast<int>(resizeUsersHeight_) - usersList_.GetHeight();
  usersList_.Resize(dx, h);
  removeButton_.Move(0, h);
  addPopUp_.Move(dx, h);
  splitter_.MoveAndResize(0, h, dx, 0);
  joinedLabel_.Move(0, h);
  // The lower buttons follow the page's full change, while the items between the lists move by h
  // alone.
  forceButton_.Move(0, dy);
  messageButton_.Move(dx, dy);
  if (dx < 0) LayoutTabfields();
  // Example: dy 10 and h 3 move the joined list down 3 and make it 7 higher, so its lower edge
  // moves by 10 like the buttons.
  joinedList_.MoveAndResize(0, h, dx, dy - h);
  if (dx >= 0) LayoutTabfields();
}

void PSUsersPage_14::PanelResizeExited(const VX::PanelResizeEvent&) {
  // The next resize measures the splitter and columns afresh, even if it begins without notice.
  resizing_ = false;
  LayoutTabfields();
}

}  // namespace Orvane::Server::ManagementTool::GUI
