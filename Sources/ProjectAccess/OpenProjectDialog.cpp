/*
 * Runs the modal dialog in which the user picks a project to open or join, or a travel pack to
 * import. A change of user or server adjusts the discovery filter and usually leads to Refresh,
 * which rebuilds the process-wide shared rows from LAN, web and cache results and starts new
 * scans. The rows then pass through the category filter into the list box, whose items own
 * references to them. Accepting records the chosen row or the travel pack, which Execute and
 * GetSelectedProject report; the destructor saves the user, the password and the column widths.
 */
#include "ProjectAccess/OpenProjectDialog.hpp"

#include <algorithm>
#include <cstring>

#include <FTM/FileType.hpp>
#include <IO/Socket/InternetAddress.hpp>
#include <OVCB/ConnectionValidator.hpp>
#include <OVCB/MessageLoopRunnable.hpp>
#include <OVCB/OrvaneClient.hpp>
#include <OVCB/TaskOnIdentified.hpp>
#include <QN/Exceptions.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/Values.hpp>
#include <VX/Events.hpp>
#include <VX/FileDialog.hpp>
#include <VX/Icon.hpp>
#include <VX/UserDataStore.hpp>

#include "Base/DialogKit.hpp"
#include "Base/LibraryExitList.hpp"
#include "Base/LoadTimeObject.hpp"
#include "Base/UIUtilities.hpp"
#include "ProjectAccess/DateSortPredicatum.hpp"
#include "ProjectAccess/LockedSortPredicatum.hpp"
#include "ProjectAccess/ProjectRows.hpp"
#include "ProjectAccess/SizeSortPredicatum.hpp"
#include "ServerAccess/AdministratorLogin.hpp"
#include "ServerAccess/LoginFunctions.hpp"
#include "ServerAccess/PasswordForServer.hpp"

namespace OVC::Inner {

namespace GUI = Orvane::Server::ManagementTool::GUI;

namespace {

constexpr int16_t kTexts = 31022;
// Positions in the string list kTexts, counted from 1.
constexpr int16_t kAllCategories = 1, kTitle = 2, kSelectTitle = 3, kOpenText = 4, kJoinText = 5, kSelectText = 6;
constexpr int16_t kJoinInfoTexts = 31023;
constexpr int16_t kHeaderTexts = 32006;
constexpr int16_t kDefaultWidths = 32007;
constexpr int16_t kTravelPackTexts = 32270;
constexpr int16_t kTravelPackType = 32271;
constexpr int16_t kTravelLockedAlert = 32035;
constexpr short kAlertCancel = 2;
constexpr VX::ResourceId kLockedIcon = 31000;
constexpr VX::ResourceId kIdleIcon = 31112;
constexpr short kColumns = 7;
// Columns count from 1, so column 3 is found at index 2 of the widths array.
constexpr short kServerColumn = 3;
constexpr int64_t kBusyTickMs = 100;
const QN::UniString kWidthsName(u"OVCOpenProjectDialog");
// Seven widths of two bytes each make 14 bytes, the size LoadColumnWidths expects of a stored
// block.
constexpr size_t kWidthsBytes = kColumns * sizeof(int16_t);

// The widths of the seven columns, kept for the rest of the process once loaded or stored.
struct ColumnWidths {
  int16_t widths[kColumns] = {};
  bool loaded = false;
};
ColumnWidths& Widths() {
  static ColumnWidths widths;
  return widths;
}

// Built empty when the library loads and destroyed at unload, in the library's load order.
constinit LoadTimeObject<QN::Array<ListProjectConnectionInfoRef>> sharedRows;

// The rows belong to the process and not to one dialog, so they remain readable through
// GetSharedRows after a dialog has closed, until the next rebuild clears them.
QN::Array<ListProjectConnectionInfoRef>& SharedRows() { return sharedRows.Get(); }

VX::Icon LibIcon(VX::ResourceId id) { return VX::Icon(id, GetLibResModule()); }

// A row in the list box holds a counted reference of its own to its row.
int64_t NewItemValue(const ProjectConnectionInfoRef& row) {
  // Each value made here must be given to DeleteItemValue exactly once; ClearProjectList does so
  // before the items go.
  return reinterpret_cast<int64_t>(new ProjectConnectionInfoRef(row));
}
void DeleteItemValue(int64_t value) { delete reinterpret_cast<ProjectConnectionInfoRef*>(value); }

// The cache's marks go onto the server's row; a different project id on the server means the cached
// project was deleted there (and another made under its name).
void MergeCacheMarks(ExtendedProjectConnectionInfo& row, const ExtendedProjectConnectionInfo& cached) {
  row.hasChanges = cached.hasChanges;
  row.travelPackCreated = cached.travelPackCreated;
  row.extractedFromTravelPack = cached.extractedFromTravelPack;
  row.detached = cached.detached;
  // Without a cached id there is nothing to compare, and the row keeps its flag. With a cached id
  // "A1", a server id "a1" clears the flag and "B2" sets it.
  if (!cached.projectId.IsEmpty()) {
    row.deletedFromServer = !cached.projectId.IsEqual(row.projectId, QN::CaseInsensitive);
  }
}

}  // namespace

// Ticks of the busy timer, for a dialog that may be gone by then.
class OpenProjectDialog::TimerIsUpTask : public OVCB::TaskOnIdentified<OpenProjectDialog> {
 public:
  using TaskOnIdentified::TaskOnIdentified;

 protected:
  void RunOnTarget(OpenProjectDialog& dialog) override {
    // A tick may already wait in the message loop when the last scan ends and the timer is reset.
    // It then finds no timer and must not turn the icon again.
    if (!dialog.busyTimer_) return;
    dialog.AdvanceBusyIcon();
    // Each tick starts the wait for the next one, so ticks cannot pile up while the message loop
    // is busy.
    dialog.busyTimer_->Restart();
  }
};

// Members are initialised in the order the class declares them, whatever the order written here.
// settings_ must therefore be declared before user_, and both before discovery_ and the two pop-up
// managers, which are built from them. A caller without a user name gets the last user from the
// settings.
OpenProjectDialog::OpenProjectDialog(const Options& options, const ProjectConnectionInfo& project)
    : VX::ModalDialog(GetLibResModule(), kDialogId),
      openButton_(*this, kOpenButton),
      cancelButton_(*this, kCancelButton),
      serverPopup_(*this, kServerPopup),
      userPopup_(*this, kUserPopup),
      list_(*this, kProjectList),
      hiddenList_(*this, kHiddenList),
      categoryLabel_(*this, kCategoryLabel),
      categoryPopup_(*this, kCategoryPopup),
      newInstance_(*this, kNewInstanceCheck),
      version_(*this, kVersionText),
      separator_(*this, kSeparator),
      importButton_(*this, kImportButton),
      travelPackTypes_("OVTravelFTM"),
      settings_(QN::MakeCounted<OrvaneInfo>()),
      user_(project.userName.IsEmpty() ? settings_->GetLastUserName() : project.userName),
      password_(project.password),
      passwordHost_(project.serverName),
      discovery_(std::make_unique<ProjectDiscovery>(user_, settings_.Get())),
      serverPopupManager_(std::make_unique<ServerPopupManagerForOpen>(
          serverPopup_, settings_, options.includeCached, true, user_, options.filter, ServerPopupManager::AnyUser)),
      userPopupManager_(std::make_unique<UserPopupManager>(userPopup_, settings_, nullptr)),
      options_(options),
      showJoinInfo_(options.showJoinInfo),
      rememberedServer_(project.serverName),
      rememberedPort_(project.port),
      rememberedProject_(project.projectName) {
  // Done before the observers are attached, so nothing the pop-up reports here reaches the
  // half-built dialog.
  if (!project.userName.IsEmpty()) userPopupManager_->Rebuild(&project.userName);
  HideItemsNotOffered();
  AttachObservers();
  SetUpProjectList();
  if (options.selectMode) openButton_.SetText(GetLibResIndString(kTexts, kSelectText));
  UpdateTitle();
  SetIdleIcon();
  if (!rememberedServer_.IsEmpty()) ListRememberedServersProjects();
  // Stays hidden until ShowSelectedProjectVersion has a version line to show for a selected row.
  version_.Hide();
}

// The list view stays hidden; the new-instance box and the import show only with the extras.
void OpenProjectDialog::HideItemsNotOffered() {
  hiddenList_.Hide();
  if (!options_.offerExtras) {
    newInstance_.Hide();
    importButton_.Hide();
  }
}

void OpenProjectDialog::AttachObservers() {
  // The dialog has several observer bases; the casts here name the one that is meant for each
  // registration.
  Attach(static_cast<VX::PanelObserver&>(*this));
  openButton_.Attach(*this);
  cancelButton_.Attach(*this);
  importButton_.Attach(*this);
  discovery_->Attach(*this);
  serverPopupManager_->Attach(*this);
  userPopupManager_->Attach(*this);
  list_.Attach(static_cast<VX::ListBoxObserver&>(*this));
  categoryPopup_.Attach(static_cast<VX::PopUpObserver&>(*this));
}

// The columns, their header and their widths: the process's widths, else the stored ones, else the defaults.
void OpenProjectDialog::SetUpProjectList() {
  list_.SetTabFieldCount(kColumns);
  list_.SetHeaderFlags(/*hasHeader=*/true);
  list_.SetHeaderPushableButtons(/*pushable=*/true);
  SetListBoxHeaderSizeable(list_, /*sizeable=*/true);
  // ApplyColumnWidths reads only the process-wide buffer. Widths just loaded into the list must
  // therefore be copied there by StoreColumnWidths before it runs. Later dialogs in the same
  // process skip this block.
  if (!Widths().loaded) {
    if (!LoadColumnWidths()) LoadListBoxTabWidths(list_, kDefaultWidths, GetLibResModule());
    StoreColumnWidths();
  }
  serverColumnShown_ = serverPopupManager_->IsAllServersSelected();
  ApplyColumnWidths();
  list_.SetHeaderItemSizeableFlag(1, /*sizeable=*/false);
  SetListBoxHeaderTexts(list_, kHeaderTexts, GetLibResModule());
}

// The list shows the caller's server's projects at once, before the server search has found that server.
void OpenProjectDialog::ListRememberedServersProjects() {
  // The filter is set before Refresh, because the rebuild reads the discovery results and the
  // scans start right after it.
  discovery_->SetFilterToServer({{rememberedServer_, static_cast<int16_t>(rememberedPort_)}});
  Refresh();
  UpdateOpenButton();
}

OpenProjectDialog::~OpenProjectDialog() {
  // The timer goes before anything it would touch. The widths are measured while the list still
  // has its columns, and the values owned by the list and the category pop-up are freed before the
  // controls themselves are destroyed. The settings are saved last, so that they include the user
  // name and the password set just before.
  ToDestroy();
  busyTimer_.reset();
  StoreColumnWidths();
  ClearProjectList();
  ClearCategoryPopUp();
  categoryPopup_.Detach(static_cast<VX::PopUpObserver&>(*this));
  list_.Detach(static_cast<VX::ListBoxObserver&>(*this));
  userPopupManager_->Detach(*this);
  serverPopupManager_->Detach(*this);
  discovery_->Detach(*this);
  Detach(static_cast<VX::PanelObserver&>(*this));
  // An empty user, as ForgetUser leaves it, does not overwrite the stored last user name.
  if (!user_.IsEmpty()) settings_->SetLastUserName(user_);
  RememberPassword();
  settings_->SaveOrvaneInfo();
}

// A password typed for one server must never be sent to another: it is stored only under the server it was given
// for, and becomes the user's default password only when that is the last server.
void OpenProjectDialog::RememberPassword() {
  // Without a last server the password is not kept at all.
  if (settings_->GetLastServerName().IsEmpty()) return;
  GUI::RememberPasswordForServer(*settings_, user_, password_, passwordHost_);
}

// Only ImportTravelPack sets travelPack_, so an accepted dialog with an empty path means that a
// project was chosen.
OpenProjectDialog::Result OpenProjectDialog::Execute() {
  if (!Invoke()) return Cancelled;
  return travelPack_.IsEmpty() ? ProjectChosen : TravelPackChosen;
}

bool OpenProjectDialog::GetSelectedProject(ProjectConnectionInfo& project) const {
  // The row recorded on acceptance comes first, because a later refill of the list can drop or
  // move the selection. The list's selection counts only when no row was recorded.
  const ProjectConnectionInfoRef row = chosenRow_ ? chosenRow_ : SelectedRow();
  if (!row) return false;
  // Copies just the connection part of the row; what the list shows besides it is left behind.
  project = *row;
  return true;
}

bool OpenProjectDialog::IsNewInstanceChecked() const { return newInstance_.IsChecked(); }

const QN::Array<ListProjectConnectionInfoRef>& OpenProjectDialog::GetSharedRows() { return SharedRows(); }

void GetTravelPackFileType(QN::String& description, QN::String& extension, unsigned int& creator, unsigned int& type) {
  // The resource entries have a fixed order: description and extension as texts, then creator and
  // type as four-character codes.
  description = QN::String(GetLibResIndString(kTravelPackType, 1));
  extension = QN::String(GetLibResIndString(kTravelPackType, 2));
  creator = GetLibResIndFourCharCode(kTravelPackType, 3);
  type = GetLibResIndFourCharCode(kTravelPackType, 4);
}

void BuildSharedProjectRows(const char* row) {
  // The array must be built before any dialog is, since RebuildProjectList and SetUser use it
  // without checking.
  sharedRows.Build();
  AtLibraryExit(row, [] { sharedRows.Destroy(); });
}

// ---- Events

void OpenProjectDialog::PanelOpened(const VX::PanelOpenEvent&) {
  // The returned id is how PanelHotkeyPressed tells this key from others; those are left with
  // processed untouched.
  refreshKeyId_ = RegisterHotKey(kRefreshKey, 0);
  // Taking the user also loads the matching password and, when a server choice exists, starts the
  // first refresh for that user.
  TakeUserFromPopUp();
}

void OpenProjectDialog::PanelHotkeyPressed(const VX::PanelHotKeyEvent& event, bool* processed) {
  if (event.GetKeyId() != refreshKeyId_) return;
  // The restarted scans replace those still running, which will never report their end: a busy icon turns
  // until both new scans have ended. The key starts no busy icon of its own.
  pendingScans_ = 2;
  StartDiscoveryRuns();
  *processed = true;
}

void OpenProjectDialog::PanelResized(const VX::PanelResizeEvent& event) {
  // Buttons at the lower right keep their distance to that corner, the list takes up growth in
  // both directions, and the controls below it move down and, where they are wide, also grow. An
  // item missing from this table keeps its place and size.
  ApplyResizeTable(*this, event,
                   {{openButton_, Follow::MoveX | Follow::MoveY},
                    {cancelButton_, Follow::MoveX | Follow::MoveY},
                    {version_, Follow::MoveX | Follow::MoveY},
                    {importButton_, Follow::MoveY},
                    {newInstance_, Follow::MoveY},
                    {categoryLabel_, Follow::MoveY},
                    {userPopup_, Follow::MoveX},
                    {serverPopup_, Follow::GrowX},
                    {categoryPopup_, Follow::MoveY | Follow::GrowX},
                    {separator_, Follow::MoveY | Follow::GrowX},
                    {list_, Follow::GrowX | Follow::GrowY},
                    {hiddenList_, Follow::GrowX | Follow::GrowY}});
}

void OpenProjectDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  if (event.GetSource() == &openButton_) OpenSelectedProject();
  if (event.GetSource() == &cancelButton_) PostCloseRequest(VX::kCancel);
  if (event.GetSource() == &importButton_) ImportTravelPack();
}

void OpenProjectDialog::ListBoxSelectionChanged(const VX::ListBoxSelectionEvent&) {
  UpdateOpenButton();
  // Once the user has selected something, the caller's project must not be selected again by the
  // next refill.
  rememberedProject_ = QN::UniString();
  ShowSelectedProjectVersion();
}

void OpenProjectDialog::ListBoxDoubleClicked(const VX::ListBoxDoubleClickEvent&) { OpenSelectedProject(); }

void OpenProjectDialog::ListBoxHeaderItemClicked(const VX::ListBoxHeaderItemClickEvent& event) {
  const short column = event.GetHeaderItem();
  // These three columns need the rows' values: the padlock column has no text, and dates and sizes
  // do not sort correctly as displayed text. For the other columns a null predicate is passed. The
  // predicates live only for the duration of this call.
  LockedSortPredicatum locked;
  DateSortPredicatum date;
  SizeSortPredicatum size;
  SortPredicatum* predicate = column == 1   ? static_cast<SortPredicatum*>(&locked)
                              : column == 6 ? static_cast<SortPredicatum*>(&date)
                              : column == 7 ? static_cast<SortPredicatum*>(&size)
                                            : nullptr;
  SortListBoxByColumn(list_, static_cast<uint16_t>(column), predicate);
}

void OpenProjectDialog::PopUpChanged(const VX::PopUpChangeEvent&) {
  ReadCategoryFilter();
  // chosenCategory_ keeps the user's wish, while categoryFilter_ is what the pop-up offers now.
  // When a rebuild finds no row of that category, the filter becomes empty but the wish stays for
  // a later rebuild.
  chosenCategory_ = categoryFilter_;
  rememberedProject_ = QN::UniString();
  FillProjectList();
}

void OpenProjectDialog::_SelectionChanged(int, UserPopupManager&) {
  // Forgetting the server stops ServerListIsComplete from selecting it again, and LookupPassword
  // from giving it the new user's password on the strength of the old user's choice.
  rememberedServer_ = QN::UniString();
  rememberedProject_ = QN::UniString();
  if (userPopupManager_->GetSelectedName().IsEmpty()) {
    ForgetUser();
  } else {
    TakeUserFromPopUp();
  }
  // Comes after user_ has been updated above, so the server pop-up works with the new user.
  // Without a user its selection is reset as well.
  serverPopupManager_->SetUserName(user_);
  if (user_.IsEmpty()) serverPopupManager_->ResetSelection();
}

void OpenProjectDialog::ServerChanged(UserPopupManager&, const QN::UniString& host, short port) {
  // The server pop-up has to hold the new selection first, because the discovery filter is built
  // from it.
  serverPopupManager_->RefreshListAndSelectServer(host, port);
  SetDiscoveryServerFilter(/*forgetProject=*/true);
}

void OpenProjectDialog::_SelectionChanged(int, ServerPopupManager& manager) {
  // From now on, reports from the server search no longer bring back the caller's server.
  serverChosen_ = true;
  // Must run before serverColumnShown_ changes. With the flag already set, the hidden server
  // column would be measured at width 0 and that would replace its remembered width.
  StoreColumnWidths();
  serverColumnShown_ = manager.IsAllServersSelected();
  SetDiscoveryServerFilter(/*forgetProject=*/true);
  Refresh();
  UpdateOpenButton();
  version_.Hide();
  if (manager.IsSpecificServerSelected() && !manager.WasAuthenticationFailed()) FetchServerProjects();
}

void OpenProjectDialog::UserChanged(ServerPopupManager&, const QN::UniString& user, const QN::UniString& password) {
  rememberedProject_ = QN::UniString();
  // The pop-up asks for a login on the server it checks, which it has selected.
  SetUser(user, password, serverPopupManager_->GetSelectedHostName());
  userPopupManager_->Rebuild(&user);
  FetchServerProjects();
}

void OpenProjectDialog::ServerListIsComplete(ServerPopupManager& manager) {
  // The search reports each server it finds; only until the user chooses a server does a report select the
  // caller's server again.
  if (rememberedServer_.IsEmpty() || serverChosen_) return;
  manager.SelectServer(rememberedServer_, static_cast<short>(rememberedPort_));
  // Here the remembered project is kept, so that the refill done by Refresh can preselect it.
  SetDiscoveryServerFilter(/*forgetProject=*/false);
  Refresh();
  UpdateOpenButton();
}

// ---- Rows

void OpenProjectDialog::RebuildProjectList() {
  QN::Array<ListProjectConnectionInfoRef>& shared = SharedRows();
  // Rebuilds the shared rows from three sources that are consulted in order: LAN, then web, then
  // cache. A project found in all three appears once, as its LAN row carrying the cache's marks. A
  // project found only in the cache gets a row of its own.
  shared.Clear();
  const QN::UniString& user = user_;
  const ProjectRowSet lan =
      CollectDiscoveredProjectRows(discovery_->GetLanProjects(), settings_.Get(), user, *serverPopupManager_);
  const ProjectRowSet web =
      CollectDiscoveredProjectRows(discovery_->GetWebProjects(), settings_.Get(), user, *serverPopupManager_);
  ProjectRowSet cached;
  if (options_.includeCached) cached = CollectCachedProjectRows(settings_.Get(), user, *serverPopupManager_);
  auto addFound = [&](const ProjectConnectionInfoRef& row) {
    // The marks are written into the row itself, which the shared list then refers to.
    if (const ProjectConnectionInfoRef* c = cached.Find(row)) MergeCacheMarks(*row, **c);
    shared.Push(ListProjectConnectionInfoRef(row, /*isOffline=*/false));
  };
  for (const ProjectConnectionInfoRef& row : lan) addFound(row);
  for (const ProjectConnectionInfoRef& row : web) {
    if (!lan.Contains(row)) addFound(row);
  }
  for (const ProjectConnectionInfoRef& row : cached) {
    if (lan.Contains(row) || web.Contains(row)) continue;
    // A cached row without a project id counts as offline without asking a server. With an id it
    // is offline when no listed online server matches its address and port; the check may also
    // mark the row as deleted.
    const bool offline = row->projectId.IsEmpty() || !CheckCachedRowOnServers(*row);
    shared.Push(ListProjectConnectionInfoRef(row, offline));
  }
  shared.Sort([](const ListProjectConnectionInfoRef& a, const ListProjectConnectionInfoRef& b) {
    return a->projectName.Compare(b->projectName, QN::CaseInsensitive) < 0;
  });
  // The pop-up is filled from the sorted shared rows, the filter is read from the pop-up, and the
  // list uses the filter, so these three calls keep this order.
  RebuildCategoryPopUp();
  ReadCategoryFilter();
  FillProjectList();
}

// Returns whether a server in the pop-up's list stands for the row's address, not whether the
// project exists there. A reachable server that does not know the project id sets
// deletedFromServer, and the result is still true.
bool OpenProjectDialog::CheckCachedRowOnServers(ExtendedProjectConnectionInfo& row) const {
  QN::Array<ServerPopupManager::ServerData> servers;
  serverPopupManager_->GetServerList(servers);
  const OVCB::ConnectionValidator& validator = OVCB::ConnectionValidator::GetInstance();
  bool served = false;
  for (const ServerPopupManager::ServerData& server : servers) {
    // The port is compared here first, so only checked, online servers on the row's port go on to
    // the address comparison and the request.
    if (!server.checked || server.offline || server.port != row.port) continue;
    if (!validator.CheckAddressesEqual(row.serverName, server.host, /*lookUp=*/true)) continue;
    served = true;
    try {
      OVCB::OrvaneClient client(server.host, server.port, /*option=*/true);
      if (!client.ProjectExists(row.projectId)) row.deletedFromServer = true;
    } catch (const QN::QNException&) {
      // An unreachable server tells nothing about the project; the next server may.
    }
  }
  return served;
}

void OpenProjectDialog::RebuildCategoryPopUp() {
  QN::Array<QN::UniString> categories;
  for (const ListProjectConnectionInfoRef& entry : SharedRows()) {
    const QN::UniString& category = entry->category;
    if (category.IsEmpty()) continue;
    // Spellings that differ only in case share one entry under the first spelling met: "Housing"
    // followed by "housing" adds just "Housing".
    const bool known = categories.FindFirstIf([&](const QN::UniString& c) {
      return c.IsEqual(category, QN::CaseInsensitive);
    }) != QN::MaxUIndex;
    if (!known) categories.Push(category);
  }
  categories.Sort([](const QN::UniString& a, const QN::UniString& b) { return a.Compare(b, QN::CaseInsensitive) < 0; });
  ClearCategoryPopUp();
  // The entry for all categories carries the value 0 in place of a text, which ReadCategoryFilter
  // turns into an empty filter.
  categoryPopup_.SetItemValue(categoryPopup_.AppendItem(GetLibResIndString(kTexts, kAllCategories)), 0);
  if (!categories.IsEmpty()) categoryPopup_.AppendSeparator();
  // The user's category stays chosen while the scans' results rebuild the list, and comes back with its rows.
  short chosen = 1;
  for (const QN::UniString& category : categories) {
    const short item = categoryPopup_.AppendItem(category);
    // The pop-up item owns this text until ClearCategoryPopUp deletes it.
    categoryPopup_.SetItemValue(item, reinterpret_cast<int64_t>(new QN::UniString(category)));
    if (!chosenCategory_.IsEmpty() && category.IsEqual(chosenCategory_, QN::CaseInsensitive)) chosen = item;
  }
  categoryPopup_.SelectItem(chosen);
}

void OpenProjectDialog::ReadCategoryFilter() {
  const short item = categoryPopup_.GetSelectedItem();
  const int64_t value = item > 0 ? categoryPopup_.GetItemValue(item) : 0;
  // Takes a copy, so the filter stays valid after the pop-up's texts are deleted in the next
  // rebuild.
  categoryFilter_ = value > 0 ? *reinterpret_cast<const QN::UniString*>(value) : QN::UniString();
}

void OpenProjectDialog::ClearCategoryPopUp() {
  // Values must be freed before the items are deleted, as the items hold the only pointers to
  // them. Separators were given no value and are passed over; deleting the 0 of the first entry
  // has no effect.
  for (short item = 1; item <= categoryPopup_.GetItemCount(); ++item) {
    if (!categoryPopup_.IsItemSeparator(item))
      delete reinterpret_cast<QN::UniString*>(categoryPopup_.GetItemValue(item));
  }
  categoryPopup_.DeleteAllItems();
}

void OpenProjectDialog::ClearProjectList() {
  // Frees the reference each item owns. The rows themselves live on as long as the shared list or
  // chosenRow_ still refers to them.
  for (short row = 1; row <= list_.GetItemCount(); ++row) DeleteItemValue(list_.GetItemValue(row));
  list_.DeleteAllItems();
}

void OpenProjectDialog::FillProjectList() {
  list_.DisableDraw();
  // Drawing is switched on again on every way out, including an exception while the rows are being
  // added.
  QN::ScopeExit redraw([this] { list_.EnableDraw(); });
  ClearProjectList();
  ApplyColumnWidths();
  // A stand-alone row describing the project to preselect. Equality compares port, server, project
  // name and user name, so a row of the same project under another user is not selected.
  ExtendedProjectConnectionInfo probe;
  probe.serverName = rememberedServer_;
  probe.port = rememberedPort_;
  probe.projectName = rememberedProject_;
  probe.userName = user_;
  probe.password = password_;
  const OVCB::ConnectionValidator& validator = OVCB::ConnectionValidator::GetInstance();
  probe.knownServerName = validator.GetServerNameForHost(rememberedServer_);
  // With an id on both sides the servers are compared by id; with either one empty the comparison
  // falls back to addresses.
  probe.serverId = validator.GetServerIdForHost(rememberedServer_);
  for (const ListProjectConnectionInfoRef& entry : SharedRows()) {
    const ExtendedProjectConnectionInfo& row = *entry;
    // The pop-up merged spellings that differ only in case, so its filter matches them all.
    if (!categoryFilter_.IsEmpty() && !categoryFilter_.IsEqual(row.category, QN::CaseInsensitive)) continue;
    const short item = list_.AppendItem();
    if (row.locked) list_.SetTabItemIcon(item, 1, LibIcon(kLockedIcon));
    list_.SetTabItemIcon(item, 2, LibIcon(StatusIconOf(row, entry.offline)));
    list_.SetTabItemText(item, 2, row.projectName);
    list_.SetTabItemText(item, 3, ServerTextOf(row, entry.offline));
    list_.SetTabItemText(item, 4, row.category);
    list_.SetTabItemText(item, 5, StatusTextOf(row));
    list_.SetTabItemText(item, 6, row.dateText);
    list_.SetTabItemText(item, 7, SizeTextOf(row.projectSize));
    // The item gets a reference of its own, so the row survives when the shared list is cleared
    // before this list box is refilled.
    list_.SetItemValue(item, NewItemValue(entry));
    if (!rememberedProject_.IsEmpty() && row == probe) list_.SelectItem(item);
  }
  // A refill drops the selection or preselects the remembered project without a selection event.
  UpdateOpenButton();
}

ProjectConnectionInfoRef OpenProjectDialog::SelectedRow() const {
  const short item = list_.GetSelectedItem();
  // Callers have to test the result, which is an empty reference when nothing is selected.
  if (item <= 0) return ProjectConnectionInfoRef();
  return ProjectConnectionInfoRef::OfItemValue(list_.GetItemValue(item));
}

// ---- Columns

bool OpenProjectDialog::LoadColumnWidths() {
  if (list_.GetTabFieldCount() != kColumns) return false;
  // Masking the lowest bit accepts a size of 14 or 15 bytes, since 15 with that bit cleared is 14.
  // Any other size is refused, and the caller falls back to the default widths.
  if ((VX::UserDataStore::GetSize(kWidthsName) & ~int64_t{1}) != static_cast<int64_t>(kWidthsBytes)) return false;
  const std::optional<VX::UserDataStore::Block> block = VX::UserDataStore::Get(kWidthsName);
  const std::optional<QN::Array<int16_t>> widths = block ? TabWidthsFromBlock(*block, kColumns) : std::nullopt;
  if (!widths) return false;
  SetListBoxTabWidths(list_, *widths);
  return true;
}

void OpenProjectDialog::StoreColumnWidths() {
  ColumnWidths& buffer = Widths();
  for (short column = 1; column <= kColumns; ++column) {
    // While hidden, the server column has width 0, so the buffer keeps the width it had when last
    // shown.
    if (column == kServerColumn && !serverColumnShown_) continue;
    // A column that begins at 100 and ends at 180 is stored as 80, at the index one below its
    // number.
    buffer.widths[column - 1] =
        static_cast<int16_t>(list_.GetTabFieldEndPosition(column) - list_.GetTabFieldBeginPosition(column));
  }
  buffer.loaded = true;
  VX::UserDataStore::Block block(kWidthsBytes);
  std::memcpy(block.data(), buffer.widths, kWidthsBytes);
  VX::UserDataStore::Set(kWidthsName, block);
}

void OpenProjectDialog::ApplyColumnWidths() {
  QN::Array<int16_t> widths;
  for (short column = 1; column <= kColumns; ++column) {
    // The server column is hidden by giving it width 0 and not by removing it, so the other
    // columns keep their numbers, such as 6 for the date and 7 for the size.
    widths.Push(column == kServerColumn && !serverColumnShown_ ? int16_t{0} : Widths().widths[column - 1]);
  }
  SetListBoxTabWidths(list_, widths);
  // A hidden column must not be resizable, or the user could drag it open.
  list_.SetHeaderItemSizeableFlag(kServerColumn, serverColumnShown_);
}

// ---- Refresh and busy indicator

void OpenProjectDialog::Refresh() {
  // First shows what discovery already knows, then starts the scans that bring newer results. The
  // count of two stands for the LAN and the web scan. It is set before they start, because
  // ScanFinished subtracts from it and a count set later would overwrite an early end.
  RebuildProjectList();
  StartBusyIndicator(2);
  StartDiscoveryRuns();
}

void OpenProjectDialog::StartDiscoveryRuns() {
  QN::Array<GUI::ServerData> lan;
  QN::Array<GUI::ServerData> own;
  QN::Array<GUI::ServerData> web;
  serverPopupManager_->GetDiscoveredServers(lan);
  serverPopupManager_->GetOwnServers(own);
  serverPopupManager_->GetManualEnteredServers(web);
  for (const GUI::ServerData& server : own) {
    // The user's own servers are scanned together with the discovered ones, and one that is in
    // both lists is added only once. Manually entered servers go to the web scan.
    if (lan.FindFirst(server) == QN::MaxUIndex) lan.Push(server);
  }
  discovery_->RefreshLanProjects(lan);
  discovery_->RefreshWebProjects(web);
}

void OpenProjectDialog::SetDiscoveryServerFilter(bool forgetProject) {
  QN::Array<ProjectDiscovery::ServerAddress> servers;
  if (!serverPopupManager_->IsAllServersSelected()) {
    if (serverPopupManager_->IsSpecificServerSelected()) {
      servers.Push({serverPopupManager_->GetSelectedHostName(), serverPopupManager_->GetSelectedServerPort()});
    } else {
      // With no server chosen, one entry with an empty host and port 0 is passed. The list must
      // not stay empty here, since an empty list is what is passed when all servers are selected.
      servers.Push({QN::UniString(), int16_t{0}});
    }
  }
  discovery_->SetFilterToServer(servers);
  if (forgetProject) rememberedProject_ = QN::UniString();
}

void OpenProjectDialog::StartBusyIndicator(int32_t scans) {
  pendingScans_ = scans;
  // Assigning a new timer destroys the one before it, so repeated refreshes leave a single timer.
  // Its ticks go through the message loop to reach the dialog as a TimerIsUpTask.
  busyTimer_ = std::make_unique<OVCB::Inner::Timer>(
      kBusyTickMs, QN::RunnableTask(new OVCB::MessageLoopRunnable(QN::RunnableTask(new TimerIsUpTask(this)))), true);
}

void OpenProjectDialog::AdvanceBusyIcon() { Inner::AdvanceListBoxBusyIcon(list_); }

void OpenProjectDialog::ScanFinished(int32_t scans) {
  // The count never falls below 0: with one scan pending, a report of two gives 0. At 0 the timer
  // is dropped and the icon comes to rest; with scans still pending, the next tick turns it again.
  pendingScans_ = std::max(0, pendingScans_ - scans);
  if (pendingScans_ == 0) busyTimer_.reset();
  SetIdleIcon();
}

void OpenProjectDialog::SetIdleIcon() { list_.SetHeaderButtonIcon(LibIcon(kIdleIcon)); }

// ---- User, server and selection

void OpenProjectDialog::SetUser(const QN::UniString& user, const QN::UniString& password,
                                const QN::UniString& passwordHost) {
  try {
    // User, password and the host the password belongs to change together, because
    // RememberPassword later files the password under that host.
    user_ = user;
    password_ = password;
    passwordHost_ = passwordHost;
    UpdateTitle();
    discovery_->SetFilterToUsers({user_});
    const bool serverChosen =
        serverPopupManager_->IsAllServersSelected() || serverPopupManager_->IsSpecificServerSelected();
    // Scanning needs both a user and a server choice. Without them the shared rows are emptied, so
    // that rows of the former user do not remain there.
    if (serverChosen && !user_.IsEmpty()) {
      Refresh();
    } else {
      SharedRows().Clear();
    }
    UpdateOpenButton();
    FetchServerProjects();
  } catch (const std::exception&) {
    // The list keeps what it showed; the next refresh tries again.
  }
}

void OpenProjectDialog::TakeUserFromPopUp() {
  const QN::UniString name = userPopupManager_->GetSelectedName();
  if (name.IsEmpty()) return;
  const QN::UniString lastServer = settings_->GetLastServerName();
  // The password looked up is the one for the last server, so that server is also recorded as its
  // host.
  SetUser(name, userPopupManager_->GetSelectedUserPassword(lastServer), lastServer);
}

// The pop-up left no user (its user was deleted): none of the user's rows stay, and nothing is saved for them.
void OpenProjectDialog::ForgetUser() {
  // Must come before SetUser, which empties user_ and would leave nothing to compare with the
  // stored name.
  if (settings_->GetLastUserName() == user_) settings_->SetLastUserName(QN::UniString());
  SetUser(QN::UniString(), QN::UniString(), QN::UniString());
  // With an empty user, SetUser clears the shared rows but not the list box; the refill removes
  // the items as well.
  FillProjectList();
}

void OpenProjectDialog::UpdateTitle() {
  QN::UniString title = GetLibResIndString(kTexts, options_.selectMode ? kSelectTitle : kTitle);
  title.Replace("%ls", user_);
  SetTitle(title);
}

void OpenProjectDialog::UpdateOpenButton() {
  const ProjectConnectionInfoRef row = SelectedRow();
  if (!options_.selectMode) {
    // The button offers to join only when a row is selected that the user has not joined yet. In
    // select mode its text was set once in the constructor and stays.
    openButton_.SetText(GetLibResIndString(kTexts, !row || row->joined ? kOpenText : kJoinText));
  }
  if (row) {
    openButton_.Enable();
  } else {
    openButton_.Disable();
  }
}

void OpenProjectDialog::FetchServerProjects() {
  // Projects are fetched in advance only for a single chosen server with complete login data; with
  // all servers selected, ShowSelectedProjectVersion connects row by row instead.
  if (!serverPopupManager_->IsSpecificServerSelected() || user_.IsEmpty() || password_.IsEmpty()) return;
  try {
    if (repositoryManager_.SetConnection(serverPopupManager_->GetSelectedHostName(),
                                         serverPopupManager_->GetSelectedServerPort(), user_, password_,
                                         /*factoryFlag=*/false)) {
      // Cleared only once the connection stands, so a refused login leaves the earlier records in
      // place.
      serverProjects_.Clear();
      repositoryManager_.GetProjects(serverProjects_);
    }
  } catch (const QN::QNException&) {
    // The records stay as they were; versions then read as unknown.
  }
}

// Tries the password remembered for exactly this server, then the dialog's own password if the
// host is the caller's server or one entered by hand. A server that was merely discovered gets an
// empty text, and its version is then not asked for.
QN::UniString OpenProjectDialog::LookupPassword(const QN::UniString& host, uint16_t port) const {
  const QN::UniString remembered =
      GUI::PasswordForServer(*settings_, user_, host, GUI::PasswordSource::RememberedForServerOnly);
  if (!remembered.IsEmpty()) return remembered;
  // Without a password of its own, only a server the user vouched for gets the dialog's password.
  const OVCB::ConnectionValidator& validator = OVCB::ConnectionValidator::GetInstance();
  if (!rememberedServer_.IsEmpty() && rememberedPort_ == port &&
      validator.CheckAddressesEqual(host, rememberedServer_, /*lookUp=*/true)) {
    return password_;
  }
  QN::Array<GUI::ServerData> manual;
  serverPopupManager_->GetManualEnteredServers(manual);
  for (const GUI::ServerData& server : manual) {
    if (server.port == port && validator.CheckAddressesEqual(host, server.host, /*lookUp=*/true)) return password_;
  }
  return QN::UniString();
}

void OpenProjectDialog::ShowSelectedProjectVersion() {
  const ProjectConnectionInfoRef row = SelectedRow();
  if (!row) return;
  QN::UniString version;
  if (serverPopupManager_->IsSpecificServerSelected() && repositoryManager_.IsConnected()) {
    // With one server chosen, the version comes from the records fetched earlier, without a new
    // request. An id that is not among them leaves the version empty.
    for (const ProjectInterface& project : serverProjects_) {
      if (project.GetId() == row->projectId) {
        version = project.GetProjectVersion();
        break;
      }
    }
  } else if (serverPopupManager_->IsAllServersSelected()) {
    const QN::UniString password = LookupPassword(row->serverName, row->port);
    if (user_.IsEmpty() || password.IsEmpty()) return;
    if (!repositoryManager_.SetConnection(row->serverName, static_cast<short>(row->port), user_, password,
                                          /*factoryFlag=*/false)) {
      return;
    }
    ProjectInterface project;
    if (repositoryManager_.GetProject(row->projectId, project) !=
        Orvane::Server::ManagementTool::Core::ProjectRepositoryManager::kFound) {
      return;
    }
    version = project.GetProjectVersion();
  }
  QN::UniString label = version_.GetText();
  const size_t colon = label.FindFirst(u':');
  // Cuts the previous version off, so that versions do not pile up from one selection to the next.
  // With a label of "Version: 12" the colon is at index 7, the first 8 characters "Version:" are
  // kept, and the new version is appended. A label without a colon is kept whole.
  if (colon != QN::UniString::npos) label = label.GetSubstring(0, colon + 1);
  label += version;
  version_.SetText(label);
  version_.Show();
}

void OpenProjectDialog::OpenSelectedProject() {
  const ProjectConnectionInfoRef selected = SelectedRow();
  if (!selected) return;
  chosenRow_ = selected;
  const ExtendedProjectConnectionInfo& row = *selected;
  // The alert appears only for a project that went into a travel pack and was not itself extracted
  // from one. Any answer other than cancel goes on with opening.
  if (row.travelPackCreated && !row.extractedFromTravelPack && LibResAlert(kTravelLockedAlert) == kAlertCancel) {
    return;
  }
  // The row's password and server replace the dialog's as a pair, so the destructor stores the
  // password under the server it belongs to.
  password_ = row.password;
  passwordHost_ = row.serverName;
  settings_->SetLastServerName(row.serverName);
  if (!PassesAdministratorCheck(row)) {
    chosenRow_ = ProjectConnectionInfoRef();
    return;
  }
  if (showJoinInfo_ && !row.joined) {
    LoginInfoDialog info(row.projectName);
    // Leaving the information without its OK button keeps the setting, and the project is opened
    // in either case.
    if (info.Run()) showJoinInfo_ = !info.IsDoNotShowChecked();
  }
  PostCloseRequest(VX::kAccept);
}

bool OpenProjectDialog::PassesAdministratorCheck(const ExtendedProjectConnectionInfo& row) const {
  if (options_.administratorCheck == NoCheck) return true;
  // The row's own login is tried first, so a user who is already an administrator on that server
  // is not asked for anything. Only when that fails does the administrator dialog decide.
  if (GUI::AuthenticateOnServer(row.serverName, row.port, row.userName, row.password,
                                Orvane::Server::ManagementTool::Core::UserGroupType::AdministratorGroup,
                                GUI::LoginResult::Login, {}, /*skipVersionCheck=*/false)) {
    return true;
  }
  // The option's value is cast straight to the dialog type, so the numbers of the two enumerations
  // must stay in step.
  return GUI::AuthenticateAdministratorWithDialog(
      row.serverName, row.port, static_cast<GUI::AdminPasswordDialog::DialogType>(options_.administratorCheck), nullptr,
      nullptr);
}

void OpenProjectDialog::ImportTravelPack() {
  VX::FileDialog dialog(VX::FileDialog::OpenFile);
  dialog.SetTitle(GetLibResIndString(kTravelPackTexts, 1));
  dialog.SetOKButtonText(GetLibResIndString(kTravelPackTexts, 2));
  QN::String description;
  QN::String extension;
  unsigned int creator = 0;
  unsigned int type = 0;
  GetTravelPackFileType(description, extension, creator, type);
  // The type is registered and then read back by its id, and the file dialog's filter takes
  // description and extension from that registered type.
  const FTM::TypeID id = travelPackTypes_.AddType(
      FTM::FileType(description.ToUniString(), extension.ToUniString(), creator, type, -1, nullptr, /*visible=*/true),
      FTM::RootGroup);
  FTM::FileType travelPack;
  travelPackTypes_.GetType(id, travelPack);
  dialog.AddFilter({travelPack.GetDescription(), {travelPack.GetExtension()}});
  // Cancelling the file dialog leaves this dialog open with travelPack_ unchanged.
  if (!dialog.Invoke() || dialog.GetSelectedFileCount() < 1) return;
  // Set before the close request, because Execute tells a travel pack from a project by this path
  // alone.
  travelPack_ = dialog.GetSelectedFile(0);
  PostCloseRequest(VX::kAccept);
}

// ---- Join information

LoginInfoDialog::LoginInfoDialog(const QN::UniString& projectName)
    : VX::ModalDialog(GetLibResModule(), kDialogId),
      okButton_(*this, kOkButton),
      message_(*this, kMessageText),
      doNotShow_(*this, kDoNotShowCheck) {
  QN::UniString message;
  // The message is stored as five consecutive strings, which are joined before the project name
  // goes in, so the placeholder may be in any of them.
  for (int16_t index = 1; index <= 5; ++index) message += GetLibResIndString(kJoinInfoTexts, index);
  message_.SetText(ReplaceFirstPlaceholder(message, projectName));
  doNotShow_.Uncheck();
  okButton_.Attach(*this);
}

LoginInfoDialog::~LoginInfoDialog() { okButton_.Detach(*this); }

bool LoginInfoDialog::Run() { return Invoke(); }

void LoginInfoDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  // There is no cancel button, so null is passed in its place.
  CloseOnOkOrCancel(*this, event, okButton_, /*cancel=*/nullptr);
}

}  // namespace OVC::Inner
