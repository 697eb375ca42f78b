/*
 * Keeps a project's backups in a table, shows them as a filtered and sorted list, and queues at
 * most one operation on each until the owner asks for them to be sent. A collector thread leaves
 * the table in HandOver, PanelIdle moves it into backups_, SortBackupList derives rowKeys_ from it
 * and FillBackupList draws the rows. Operations that alter the queue end in SortBackupList, which
 * also refreshes the editor and buttons. TakeChanges moves the table into a Changes value, whose
 * Apply sends it over one connection. BuildNewBackupId and BuildStatusTexts must run before the
 * first page is made.
 */
#include "UserInterface/PSBackupsPage_13.hpp"

#include <algorithm>
#include <new>

#include <Orvane/Server/Management/Exceptions.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectConnectionFactory.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectConnectionProperties.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectNames.hpp>
#include <Orvane/Server/Management/V1/ManagedProject.hpp>
#include <QN/Clock.hpp>
#include <QN/Log.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/Synchronized.hpp>
#include <VX/Dialog.hpp>
#include <WR/IRollPanel.hpp>

#include "Base/DialogKit.hpp"
#include "Base/LibraryExitList.hpp"
#include "Base/LoadTimeObject.hpp"
#include "Base/UIUtilities.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "ProjectAccess/ProjectURLs.hpp"
#include "UserInterface/CreateBackupDialog.hpp"
#include "UserInterface/PSBackupsPageDataCollector.hpp"
#include "UserInterface/ProjectBackupScheduleDialog_13.hpp"
#include "UserInterface/RollbackDialog.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace V1 = Orvane::Server::Management::V1;

namespace {

constexpr short kStrings = 32101;
constexpr short kTimeHeader = 19;  // then "Name" and "Status"
constexpr short kNewBackupName = 22;
constexpr short kCreateText = 24;
constexpr short kNumberedName = 33;  // "%s (%d)"
constexpr int kMaxNameNumber = 100;
// The status texts' string numbers, by status 1 to 6.
constexpr std::array<short, 6> kStatusStrings = {24, 25, 26, 27, 29, 28};

constexpr short kArrowNone = 0;
constexpr short kArrowUp = 1;
constexpr short kArrowDown = 2;

const QN::LogLine kConnectionFailed{"OVClient", QN::LogLevel::Error, "Backups page: no managed-object connection: %"};
const QN::LogLine kCollectorFailed{"OVClient", QN::LogLevel::Error, "Backups page: the backups cannot be read: %"};
const QN::LogLine kOperationFailed{"OVClient", QN::LogLevel::Error, "Backups page: % of backup \"%\" failed: %"};
const QN::LogLine kOverwriteWithheld{
    "OVClient", QN::LogLevel::Error,
    "Backups page: RollbackOverwrite of backup \"%\" not sent: the new backup before it was not created"};

using StatusTexts = std::array<QN::UniString, 7>;
// Doubles as a key in backups_ and as the mark by which Apply tells the new backup from those read
// from the server.
constinit OVC::Inner::LoadTimeObject<QN::UniString> newBackupId;
constinit OVC::Inner::LoadTimeObject<StatusTexts> statusTexts;

const QN::UniString& NewBackupId() { return newBackupId.Get(); }

// Gives the name used in the log for the operation that is sent, not for the one the user chose: a
// rename goes out through Keep, so kRename is logged as "Keep" too.
const char* OperationName(PSBackupsPage_13::Status status) {
  switch (status) {
    case PSBackupsPage_13::kCreate:
      return "Create";
    case PSBackupsPage_13::kRollbackOverwrite:
      return "RollbackOverwrite";
    case PSBackupsPage_13::kRollbackAsNew:
      return "RollbackIntoNewProject";
    case PSBackupsPage_13::kKeep:
    case PSBackupsPage_13::kRename:
      return "Keep";
    case PSBackupsPage_13::kDelete:
      return "Delete";
    case PSBackupsPage_13::kNoChange:
      break;
  }
  return "None";
}

// Sends the one operation `item` has queued on its backup.
void ApplyToBackup(V1::ManagedObjectConnection& connection, const PSBackupsPage_13::BackupItemData& item) {
  // The lookup runs inside the operation given to ApplyLogged, so a QNException thrown here is
  // logged for this item just like a failure of the operation itself.
  QN::CountedPtr<V1::ManagedProjectBackup> backup = FindManagedObject<V1::ManagedProjectBackup>(
      connection, V1::ManagedProjectBackupNames::GetProjectBackupName(item.id));
  switch (item.status) {
    case PSBackupsPage_13::kRollbackOverwrite:
      backup->RollbackOverwrite();
      return;
    case PSBackupsPage_13::kRollbackAsNew:
      backup->RollbackIntoNewProject(item.name);
      return;
    // Keep carries the item's name, so one call both turns an automatic backup into a manual one
    // and renames a manual one. That is why RenameBackup may replace kKeep by kRename without
    // losing the keep.
    case PSBackupsPage_13::kKeep:
    case PSBackupsPage_13::kRename:
      backup->Keep(item.name, QN::UniString());
      return;
    case PSBackupsPage_13::kDelete:
      backup->Delete();
      return;
    // Nothing is sent for these two: Apply skips unchanged items, and the new backup has no server
    // object to find yet, so CreateNewBackup handles it through the project instead.
    case PSBackupsPage_13::kNoChange:
    case PSBackupsPage_13::kCreate:
      return;
  }
}

// Runs `operation` of `item` and returns whether it succeeded; a failure is logged and ends only this item.
template <typename Operation>
bool ApplyLogged(const PSBackupsPage_13::BackupItemData& item, Operation operation) {
  // Only QNException is turned into false; other exceptions pass through to the caller of Apply.
  // Apply uses the result for the new backup alone and ignores it for the other items.
  try {
    operation();
    return true;
  } catch (const QN::QNException& e) {
    QN::logger.Write(kOperationFailed, OperationName(item.status), item.name, e.GetMessage());
    return false;
  }
}

// Sends the queued new backup `item` of the project `projectId`; returns whether the server made it.
bool CreateNewBackup(V1::ManagedObjectConnection& connection, const QN::UniString& projectId,
                     const PSBackupsPage_13::BackupItemData& item) {
  // Finding the project and creating the backup share one operation, so a QNException from either
  // counts as "not created" and makes Apply hold back a rollback over the project.
  return ApplyLogged(item, [&] {
    FindManagedObject<V1::ManagedProject>(connection, V1::ManagedProjectNames::GetProjectName(projectId))
        ->CreateBackup(Core::ServerConnectionManager::GetInstance().GetUserName(), item.name, QN::UniString());
  });
}

}  // namespace

PSBackupsPage_13::BackupListType PSBackupsPage_13::currentBackupListType = PSBackupsPage_13::kAllBackups;
PSBackupsPage_13::SortMethod PSBackupsPage_13::sortMethod = PSBackupsPage_13::kByName;
bool PSBackupsPage_13::sortAscending = true;

// Must run before anything calls NewBackupId. The destruction is registered only after Build has
// returned, so the exit list never holds an object that was not built.
void PSBackupsPage_13::BuildNewBackupId(const char* row) {
  newBackupId.Build("NewBackup");
  OVC::Inner::AtLibraryExit(row, [] { newBackupId.Destroy(); });
}

// Must run before the first page is constructed, because the constructor writes the texts through
// statusTexts.Get().
void PSBackupsPage_13::BuildStatusTexts(const char* row) {
  statusTexts.Build();
  OVC::Inner::AtLibraryExit(row, [] { statusTexts.Destroy(); });
}

void PSBackupsPage_13::HandOver::RefreshBackups(BackupTable backups) {
  {
    QN::Synchronized hold(lock_);
    backups_ = std::move(backups);
  }
  // Set after the table is in place and the lock is released. The release store pairs with the
  // acquire load in Take, so a thread that sees the flag also finds the complete table.
  ready_.store(true, std::memory_order_release);
}

std::optional<PSBackupsPage_13::BackupTable> PSBackupsPage_13::HandOver::Take() {
  // PanelIdle polls this at every idle event, so the usual "nothing yet" answer costs one atomic
  // load and no lock.
  if (!ready_.load(std::memory_order_acquire)) return std::nullopt;
  // Clearing the flag makes the delivery a single one: the next call returns nullopt until
  // RefreshBackups runs again, so the moved-from table is not handed out.
  ready_.store(false, std::memory_order_relaxed);
  QN::Synchronized hold(lock_);
  return std::move(backups_);
}

PSBackupsPage_13* PSBackupsPage_13::Create(OVC::ProjectInterface& project, WR::IRollPanel* panel, OpenMode mode) {
  if (panel == nullptr) return nullptr;
  // Lack of memory and a QNException from the constructor both end as null; only the latter leaves
  // a message.
  try {
    return new PSBackupsPage_13(project, panel->GetTabControl(), mode);
  } catch (const std::bad_alloc&) {
  } catch (const QN::QNException& e) {
    QN::dbChannel.Print(e);
  }
  return nullptr;
}

PSBackupsPage_13::PSBackupsPage_13(OVC::ProjectInterface& project, const VX::TabControl& tabControl, OpenMode mode)
    : VX::TabPage(tabControl, OVC::GetLibResModule(), kDialogId),
      project_(project),
      mode_(mode),
      handOver_(std::make_shared<HandOver>()),
      filterPopUp_(*this, kFilterPopUp),
      nameEdit_(*this, kNameEdit),
      list_(*this, kBackupList),
      createButton_(*this, kCreateButton),
      rollbackButton_(*this, kRollbackButton),
      keepButton_(*this, kKeepButton),
      deleteButton_(*this, kDeleteButton),
      scheduleButton_(*this, kScheduleButton) {
  Attach(static_cast<VX::PanelObserver&>(*this));
  filterPopUp_.Attach(*this);
  nameEdit_.Attach(static_cast<VX::TextEditObserver&>(*this));
  list_.Attach(static_cast<VX::ListBoxObserver&>(*this));
  for (VX::Button* button : {&createButton_, &rollbackButton_, &keepButton_, &deleteButton_, &scheduleButton_}) {
    button->Attach(*this);
  }
  StatusTexts& texts = statusTexts.Get();
  // Index 0 stands for kNoChange and stays empty, so an untouched backup has a blank status cell.
  // The loop fills 1 to 6, which lets the list index the array directly by status.
  texts[kNoChange] = QN::UniString();
  for (size_t status = 1; status < texts.size(); ++status) {
    texts[status] = OVC::GetLibResIndString(kStrings, kStatusStrings[status - 1]);
  }
  InitControls();
  LayoutTabfields();
  // The collector's table is picked up only in PanelIdle, so without idle events the list would
  // stay empty. The parent dialog is told to pass its own on to its children.
  EnableIdleEvent();
  if (VX::Dialog* dialog = GetParentDialog()) dialog->EnableIdleEvent(/*sendToChildren=*/true);
}

PSBackupsPage_13::~PSBackupsPage_13() {
  // The collector delivers only to a page that still holds the hand-over; cancelling ends its waits early.
  if (collectorThread_) collectorThread_->Cancel();
  Detach(static_cast<VX::PanelObserver&>(*this));
  filterPopUp_.Detach(*this);
  nameEdit_.Detach(static_cast<VX::TextEditObserver&>(*this));
  list_.Detach(static_cast<VX::ListBoxObserver&>(*this));
  for (VX::Button* button : {&createButton_, &rollbackButton_, &keepButton_, &deleteButton_, &scheduleButton_}) {
    button->Detach(*this);
  }
}

QN::CountedPtr<V1::ManagedObjectConnection> PSBackupsPage_13::CreateConnection(const QN::UniString& version) {
  try {
    V1::ManagedObjectConnectionProperties properties;
    OVC::SetManagedObjectConnectionProperties(properties, version);
    // The factory call and the connecting sit in the same try block, so a QNException from either
    // gives the empty reference that makes Apply return before sending anything.
    return V1::ManagedObjectConnectionFactory::GetFactory("WBEM")->CreateConnection(properties, /*verify=*/true);
  } catch (const QN::QNException& e) {
    QN::logger.Write(kConnectionFailed, e.GetMessage());
    return {};
  }
}

void PSBackupsPage_13::CloseConnection(V1::ManagedObjectConnection& connection) noexcept {
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      connection.Close();
      return;
    } catch (const QN::QNException& e) {
      QN::dbChannel.Print(e);
    }
  }
}

void PSBackupsPage_13::InitControls() {
  // Rows are made slightly taller than the edit field because PlaceEditor lays that field over a
  // name cell.
  list_.SetItemHeight(static_cast<short>(nameEdit_.GetHeight() + 2));
  nameEdit_.Hide();
  list_.SetTabFieldCount(3);
  list_.SetHeaderFlags(/*hasHeader=*/true);
  list_.SetHeaderPushableButtons(/*pushable=*/true);
  OVC::Inner::SetListBoxHeaderSizeable(list_, /*sizeable=*/true);
  for (short column = kTimeColumn; column <= kStatusColumn; ++column) {
    list_.SetHeaderItemText(column, OVC::GetLibResIndString(kStrings, static_cast<short>(kTimeHeader + column - 1)));
  }
  const short width = list_.GetItemWidth();
  // The minimums are taken once from the initial list width and are not recomputed on a resize. A
  // list 400 wide gives 50, 50 and 6.
  minimumWidths_ = {static_cast<short>(width / 8), static_cast<short>(width / 8), 6};
  const short half = static_cast<short>(width / 2);
  // At a width of 400, half is 200 and the columns become 140, 200 and 60. At 100, half is 50, and
  // 50 - 60 would be negative, so the time column falls back to its minimum of 12; LayoutTabfields
  // then fits the sum to the list.
  columnWidths_ = {half <= 60 ? minimumWidths_[0] : static_cast<short>(half - 60), half, 60};
}

// Column 3 keeps its width and column 2 takes the rest, down to its minimum, which column 1 then gives up.
void PSBackupsPage_13::LayoutTabfields() {
  const short width = list_.GetItemWidth();
  short& first = columnWidths_[0];
  short& second = columnWidths_[1];
  const short third = columnWidths_[2];
  second = static_cast<short>(width - first - third);
  // With a width of 400, a time column of 320 and a status column of 60, only 20 would be left for
  // the name. It gets its minimum of 50 instead, and the time column shrinks to 400 - 50 - 60 =
  // 290.
  if (second < minimumWidths_[1]) {
    second = minimumWidths_[1];
    first = static_cast<short>(width - second - third);
  }
  list_.SetTabFieldBeginEndPosition(kTimeColumn, 0, first);
  list_.SetTabFieldBeginEndPosition(kNameColumn, first, static_cast<short>(first + second));
  list_.SetTabFieldBeginEndPosition(kStatusColumn, static_cast<short>(first + second), width);
  VX::Rect editor = nameEdit_.GetRect();
  // Two less than the column, because PlaceEditor starts the field one to the right of the
  // column's edge; this leaves one free on either side.
  nameEdit_.SetSize(second - 2, editor.GetHeight());
}

void PSBackupsPage_13::DisableControls() {
  filterPopUp_.Disable();
  nameEdit_.Disable();
  list_.Disable();
  for (VX::Button* button : {&createButton_, &rollbackButton_, &keepButton_, &deleteButton_, &scheduleButton_}) {
    button->Disable();
  }
}

void PSBackupsPage_13::PanelOpened(const VX::PanelOpenEvent&) {
  DisableControls();
  filterPopUp_.SelectItem(currentBackupListType);
  // Only starts the reading and returns at once. The controls are enabled right after it, so a new
  // backup can be queued while the list is still empty.
  FillBackups();
  UpdateControlsStatus();
}

void PSBackupsPage_13::FillBackups() {
  auto collector = std::make_unique<PSBackupsPageDataCollector>(project_.GetId(), project_.GetVersionString(),
                                                                std::weak_ptr<HandOver>(handOver_));
  // The collector receives the hand-over by weak reference and the project's id and version rather
  // than the project itself, so the thread's work does not depend on the page staying alive.
  auto thread = std::make_unique<QN::Thread>(QN::RunnableTask(collector.release()));
  try {
    thread->Start();
  } catch (const QN::QNException& e) {
    // As when the collector cannot read them: logged, and the list arrives empty.
    QN::logger.Write(kCollectorFailed, e.GetMessage());
    // Delivering an empty table sends this case down the usual path: the next PanelIdle takes it
    // and draws the list.
    handOver_->RefreshBackups(BackupTable());
    return;
  }
  // Stored only once the thread has started, so the destructor has no unstarted thread to cancel.
  collectorThread_ = std::move(thread);
}

void PSBackupsPage_13::PanelIdle(const VX::PanelIdleEvent&) {
  std::optional<BackupTable> delivered = handOver_->Take();
  if (!delivered) return;
  collectorThread_.reset();
  // A new backup queued before the list arrived stays queued (its row stays selected if it was).
  if (const BackupItemData* created = backups_.GetPtr(NewBackupId())) delivered->Put(NewBackupId(), *created);
  // rowKeys_ still belongs to the old table here. SortBackupList reads the selected id from it
  // before rebuilding it, which is how the selection survives the exchange.
  backups_ = std::move(*delivered);
  SortBackupList(QN::UniString());
}

void PSBackupsPage_13::PanelResized(const VX::PanelResizeEvent& event) {
  using OVC::Follow;
  OVC::ApplyResizeTable(*this, event,
                        {{filterPopUp_, Follow::GrowX},
                         {nameEdit_, Follow::GrowX},
                         {list_, Follow::GrowX | Follow::GrowY},
                         {createButton_, Follow::MoveX},
                         {rollbackButton_, Follow::MoveX},
                         {keepButton_, Follow::MoveX},
                         {deleteButton_, Follow::MoveX},
                         {scheduleButton_, Follow::MoveX | Follow::MoveY}});
  // Must follow the resize table, since the columns are computed from the list's new width.
  LayoutTabfields();
}

void PSBackupsPage_13::UpdateControlsStatus() {
  filterPopUp_.Enable();
  list_.Enable();
  const bool editable = IsEditable();
  nameEdit_.SetStatus(editable);
  scheduleButton_.SetStatus(editable);
  createButton_.SetStatus(editable && !createQueued_);
  // In a read-only page this is null, which switches off the rollback, keep and delete buttons
  // together, whatever is selected.
  const BackupItemData* item = editable ? GetSelectedItem() : nullptr;
  // One rollback at a time: while rollbackQueued_ is set the button is off for every row, until a
  // keep, rename or delete replaces the queued rollback. The new backup cannot be rolled back, as
  // it does not exist on the server yet.
  rollbackButton_.SetStatus(item != nullptr && !rollbackQueued_ && item->status != kCreate);
  keepButton_.SetStatus(item != nullptr && item->type == kAutomatic);
  deleteButton_.SetStatus(item != nullptr && item->status != kDelete);
}

PSBackupsPage_13::BackupItemData* PSBackupsPage_13::GetBackupItemData(const QN::UniString& id) {
  return backups_.GetPtr(id);
}

PSBackupsPage_13::BackupItemData* PSBackupsPage_13::GetSelectedItem() {
  // List rows count from 1 and rowKeys_ from 0. The range check covers "no selection" as well as a
  // row beyond the known keys.
  const short row = list_.GetSelectedItem();
  if (row < 1 || static_cast<size_t>(row) > rowKeys_.size()) return nullptr;
  return GetBackupItemData(rowKeys_[static_cast<size_t>(row - 1)]);
}

// A strict weak ordering: rows whose item is missing sort last, among themselves in any order.
bool PSBackupsPage_13::SortBefore(const QN::UniString& a, const QN::UniString& b) {
  const BackupItemData* left = GetBackupItemData(a);
  const BackupItemData* right = GetBackupItemData(b);
  // Tested before the swap below, so missing items come last in both sort directions.
  if (left == nullptr || right == nullptr) return left != nullptr && right == nullptr;
  // Descending order swaps the operands instead of negating the result. Equal items therefore
  // still compare false both ways, as std::stable_sort requires, and keep the table's order in
  // either direction.
  if (!sortAscending) std::swap(left, right);
  switch (sortMethod) {
    case kByTime:
      return left->time < right->time;
    case kByStatus:
      return statusTexts.Get()[static_cast<size_t>(left->status)].Compare(
                 statusTexts.Get()[static_cast<size_t>(right->status)], QN::CaseInsensitive) < 0;
    case kByName:
      break;
  }
  return left->name.Compare(right->name, QN::CaseInsensitive) < 0;
}

void PSBackupsPage_13::SortBackupList(QN::UniString selectId) {
  // An empty id means "keep the present selection". It has to be resolved before rowKeys_ is
  // cleared, because the row number refers to the old order.
  if (selectId.IsEmpty()) {
    if (const short row = list_.GetSelectedItem(); row >= 1 && static_cast<size_t>(row) <= rowKeys_.size()) {
      selectId = rowKeys_[static_cast<size_t>(row - 1)];
    }
  }
  rowKeys_.clear();
  for (const auto& [id, item] : backups_) {
    // A selected backup that the filter leaves out gets no row, so nothing is selected afterwards.
    // Keeping a backup while only automatic ones are shown does this, since KeepBackup makes it
    // manual.
    if (currentBackupListType == kAutomaticBackups && item.type != kAutomatic) continue;
    if (currentBackupListType == kManualBackups && item.type != kManual) continue;
    rowKeys_.push_back(id);
  }
  std::stable_sort(rowKeys_.begin(), rowKeys_.end(),
                   [this](const QN::UniString& a, const QN::UniString& b) { return SortBefore(a, b); });
  FillBackupList(selectId);
}

void PSBackupsPage_13::FillBackupList(const QN::UniString& selectId) {
  list_.DisableDraw();
  list_.DeleteAllItems();
  // Hidden until the selected row is found again: its row may have moved or gone, and the field
  // would otherwise float over another backup's name.
  nameEdit_.Hide();
  for (const QN::UniString& id : rowKeys_) {
    const BackupItemData* item = GetBackupItemData(id);
    if (item == nullptr) continue;
    const short row = list_.AppendItem();
    list_.SetTabItemText(
        row, kTimeColumn,
        item->time <= 0 ? OVC::GetLibResIndString(kStrings, kCreateText) : TIGetTimeString(item->time));
    list_.SetTabItemText(row, kNameColumn, item->name);
    list_.SetTabItemText(row, kStatusColumn, statusTexts.Get()[static_cast<size_t>(item->status)]);
    if (id == selectId) {
      // The row must be selected before PlaceEditor runs, because that takes the item from the
      // list's selection and uses its argument only for the position.
      list_.SelectItem(row);
      PlaceEditor(row);
    }
  }
  DrawHeaderItemArrow();
  list_.EnableDraw();
  // Every change to the queue reaches this call through SortBackupList, so createQueued_,
  // rollbackQueued_ and the item's status must be up to date before the list is rebuilt.
  UpdateControlsStatus();
}

// The in-place editor over the name cell of `row`, when that row's backup is manual; hidden otherwise.
void PSBackupsPage_13::PlaceEditor(short row) {
  const BackupItemData* item = GetSelectedItem();
  if (item == nullptr || item->type != kManual) {
    nameEdit_.Hide();
    return;
  }
  nameEdit_.SetText(item->name);
  const VX::Rect listRect = list_.GetRect();
  const VX::Rect editor = nameEdit_.GetRect();
  const int x = listRect.GetLeft() + list_.GetTabFieldBeginPosition(kNameColumn) + 1;
  // The scroll position is subtracted as a number of rows. With the list's top at 100, a row
  // height of 20 and two rows scrolled away, row 5 lies at 100 + (5 - 1 - 2) * 20 = 140.
  const int y = listRect.GetTop() + (row - 1 - list_.GetScrollPosition()) * list_.GetItemHeight();
  // Move is given a distance, not a position, hence the subtraction of where the field stands now.
  nameEdit_.Move(x - editor.GetLeft(), y - editor.GetTop());
  nameEdit_.Show();
}

void PSBackupsPage_13::DrawHeaderItemArrow() {
  for (short column = kTimeColumn; column <= kStatusColumn; ++column) {
    short arrow = kArrowNone;
    // Works because the Column and SortMethod values agree number for number; the cast in
    // ListBoxHeaderItemClicked relies on the same match.
    if (column == sortMethod) arrow = sortAscending ? kArrowUp : kArrowDown;
    list_.SetHeaderItemArrowType(column, arrow);
  }
}

void PSBackupsPage_13::ListBoxSelectionChanged(const VX::ListBoxSelectionEvent&) {
  UpdateControlsStatus();
  PlaceEditor(list_.GetSelectedItem());
}

void PSBackupsPage_13::ListBoxHeaderItemClicked(const VX::ListBoxHeaderItemClickEvent& event) {
  const short column = event.GetHeaderItem();
  if (column < kTimeColumn || column > kStatusColumn) return;
  // Must come before sortMethod changes, as it compares with the old column. Clicking the name
  // header while sorted by name ascending turns it descending; clicking the time header then
  // starts ascending again.
  sortAscending = column != sortMethod ? true : !sortAscending;
  sortMethod = static_cast<SortMethod>(column);
  SortBackupList(QN::UniString());
}

short PSBackupsPage_13::ListBoxHeaderItemResized(const VX::ListBoxHeaderItemResizeEvent& event) {
  const short column = event.GetHeaderItem();
  if (column < kTimeColumn || column > kStatusColumn) return 0;
  const size_t index = static_cast<size_t>(column - 1);
  columnWidths_[index] = std::max(event.GetNewWidth(), minimumWidths_[index]);
  LayoutTabfields();
  // Read after the layout, which may have overruled the request: a time column dragged to 320 in a
  // list 400 wide, with a name minimum of 50 and a status width of 60, is reported as 290.
  return columnWidths_[index];
}

void PSBackupsPage_13::PopUpChanged(const VX::PopUpChangeEvent&) {
  const short selected = filterPopUp_.GetSelectedItem();
  currentBackupListType =
      selected == kAutomaticBackups || selected == kManualBackups ? static_cast<BackupListType>(selected) : kAllBackups;
  SortBackupList(QN::UniString());
}

void PSBackupsPage_13::TextEditChanged(const VX::TextEditChangeEvent&) {
  if (const BackupItemData* item = GetSelectedItem()) RenameBackup(item->id, nameEdit_.GetText());
}

void PSBackupsPage_13::ButtonClicked(const VX::ButtonClickEvent& event) {
  const VX::Item* source = event.GetSource();
  if (source == &createButton_) {
    CreateBackupDialog dialog(GetNewBackupName());
    if (dialog.Invoke()) CreateBackup(dialog.GetName());
  } else if (source == &scheduleButton_) {
    EditSchedule();
  } else if (const BackupItemData* item = GetSelectedItem()) {
    // A copy, because DeleteBackup may remove the entry that holds the original while still using
    // the id it was given.
    const QN::UniString id = item->id;
    if (source == &rollbackButton_) RollbackBackup(id);
    if (source == &keepButton_) KeepBackup(id);
    if (source == &deleteButton_) DeleteBackup(id);
  }
}

void PSBackupsPage_13::EditSchedule() {
  // The dialog works on this local set, so cancelling leaves the project's schedules untouched.
  OVC::ProjectInterface::ScheduleSet schedules = project_.GetBackupSchedules();
  ProjectBackupScheduleDialog_13 dialog(schedules, project_.GetMaxBackupCounter());
  if (!dialog.Invoke()) return;
  project_.SetBackupSchedules(schedules);
  project_.SetMaxBackupCounter(ProjectBackupScheduleDialog_13::GetMaxBackupCounter());
}

bool PSBackupsPage_13::ContainsBackup(const QN::UniString& name) const {
  return std::any_of(backups_.begin(), backups_.end(),
                     [&name](const auto& entry) { return entry.second.name == name; });
}

QN::UniString PSBackupsPage_13::GetNewBackupName() const {
  const QN::UniString base = OVC::GetLibResIndString(kStrings, kNewBackupName);
  QN::UniString name = base;
  // If the base name is "Backup" and both it and "Backup (1)" are taken, the second round gives
  // "Backup (2)". The search ends after number 100 and then returns that last name without
  // checking it.
  for (int number = 1; number <= kMaxNameNumber && ContainsBackup(name); ++number) {
    name = OVC::GetLibResIndString(kStrings, kNumberedName);
    // The number goes in before the base name, so a "%d" that happens to occur in the base name is
    // not replaced.
    name.Replace("%d", QN::UniString::Printf("%d", number));
    name.Replace("%s", base);
  }
  return name;
}

void PSBackupsPage_13::CreateBackup(const QN::UniString& name) {
  // One new backup at most: it has a single fixed key, and a second Put under it would collide
  // with the one already queued.
  if (createQueued_ || backups_.ContainsKey(NewBackupId())) return;
  backups_.Put(NewBackupId(), BackupItemData{NewBackupId(), name, kManual, 0, kCreate});
  createQueued_ = true;
  SortBackupList(NewBackupId());
}

void PSBackupsPage_13::RollbackBackup(const QN::UniString& id) {
  BackupItemData* item = backups_.GetPtr(id);
  if (item == nullptr || rollbackQueued_ || item->status == kCreate) return;
  RollbackDialog dialog(item->name);
  if (!dialog.Invoke()) return;
  // Looked up again because the table may have been replaced by PanelIdle or changed while the
  // dialog was open, which would leave the earlier pointer dangling.
  item = backups_.GetPtr(id);
  if (item == nullptr) return;
  // A backup queued for keep stays so: the two are not combined, and no rollback counts as queued.
  if (item->status != kNoChange && item->status != kRename && item->status != kDelete) return;
  if (dialog.IsOverwriteSelected()) {
    item->status = kRollbackOverwrite;
  } else {
    item->status = kRollbackAsNew;
    // From here on the name column shows the new project's name for this backup, and ApplyToBackup
    // passes it on as such.
    item->name = dialog.GetName();
  }
  rollbackQueued_ = true;
  SortBackupList(QN::UniString());
}

void PSBackupsPage_13::KeepBackup(const QN::UniString& id) {
  BackupItemData* item = backups_.GetPtr(id);
  if (item == nullptr || item->type != kAutomatic) return;
  // The rollback queued on this backup is about to be replaced, so the page's one rollback becomes
  // free for another backup. Rename and delete do the same.
  if (item->status == kRollbackOverwrite || item->status == kRollbackAsNew) rollbackQueued_ = false;
  if (item->status != kCreate && item->status != kKeep && item->status != kRename) {
    item->status = kKeep;
    // Becoming manual takes effect in the page at once: the name can be edited in place, and the
    // keep button goes off for this backup.
    item->type = kManual;
  }
  SortBackupList(QN::UniString());
}

void PSBackupsPage_13::RenameBackup(const QN::UniString& id, const QN::UniString& name) {
  BackupItemData* item = backups_.GetPtr(id);
  if (item == nullptr || item->type != kManual) return;
  if (item->status == kRollbackOverwrite || item->status == kRollbackAsNew) rollbackQueued_ = false;
  item->name = name;
  // A new backup stays kCreate, so it is simply created under the new name. For any other item the
  // rename replaces whatever was queued, including a delete.
  if (item->status != kCreate) item->status = kRename;
  SortBackupList(QN::UniString());
}

void PSBackupsPage_13::DeleteBackup(const QN::UniString& id) {
  BackupItemData* item = backups_.GetPtr(id);
  if (item == nullptr || item->status == kDelete) return;
  if (item->status == kCreate) {
    // The new backup exists only in this table, so deleting it drops the entry and allows another
    // to be queued. Other backups stay listed with the status kDelete until the queue is applied.
    backups_.Delete(id);
    createQueued_ = false;
  } else {
    if (item->status == kRollbackOverwrite || item->status == kRollbackAsNew) rollbackQueued_ = false;
    item->status = kDelete;
  }
  SortBackupList(QN::UniString());
}

PSBackupsPage_13::Changes PSBackupsPage_13::TakeChanges() {
  Changes changes;
  changes.queued_ = std::move(backups_);
  // Copied out now so that Apply needs neither the page nor the project.
  changes.projectId_ = project_.GetId();
  changes.version_ = project_.GetVersionString();
  // Brings the moved-from table into a defined empty state. Row keys left from before then find no
  // item, so GetSelectedItem returns null.
  backups_.Clear();
  createQueued_ = false;
  rollbackQueued_ = false;
  return changes;
}

void PSBackupsPage_13::ExecuteChanges() { TakeChanges().Apply(); }

void PSBackupsPage_13::Changes::Apply() {
  const bool anyQueued =
      std::any_of(queued_.begin(), queued_.end(), [](const auto& entry) { return entry.second.status != kNoChange; });
  // A confirmed dialog with nothing queued opens no connection.
  if (!anyQueued) return;
  QN::CountedPtr<V1::ManagedObjectConnection> connection = CreateConnection(version_);
  if (!connection) return;
  // Declared after the connection, so it closes it before the reference is released, on every way
  // out including an exception.
  QN::ScopeExit close([&connection] { CloseConnection(*connection); });
  // The new backup first: a rollback over the project would otherwise lose its present state for good, so
  // without the new backup that rollback is not sent either.
  const BackupItemData* created = queued_.GetPtr(NewBackupId());
  // With no new backup queued this is false, and a rollback over the project is sent as the user
  // asked. If a new backup fails while A has an overwrite and B a delete queued, A is logged and
  // withheld but B is still deleted.
  const bool newBackupFailed = created != nullptr && !CreateNewBackup(*connection, projectId_, *created);
  for (const auto& entry : queued_) {
    const BackupItemData& item = entry.second;
    if (entry.first == NewBackupId() || item.status == kNoChange) continue;
    if (newBackupFailed && item.status == kRollbackOverwrite) {
      QN::logger.Write(kOverwriteWithheld, item.name);
      continue;
    }
    ApplyLogged(item, [&] { ApplyToBackup(*connection, item); });
  }
}

}  // namespace Orvane::Server::ManagementTool::GUI
