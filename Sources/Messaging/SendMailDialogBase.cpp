/*
 * Holds the logic of the send-message form apart from its window: a derived class supplies the
 * window, the recipient list and the message through virtual calls. ConnectWindow must come first,
 * since it records the title and the item pointers that later methods test before use; PanelOpened
 * then fills the controls and measures the gaps on which later layout work relies. After that
 * events drive the form: the chooser rebuilds the recipient rows, and the notify check switches
 * between a mail and a comment layout. An accepted close writes the form into the message. The
 * splitter position and the edit update delay are shared between forms.
 */
#include "Messaging/SendMailDialogBase.hpp"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include <RX/Image.hpp>
#include <RodEruziri/UserItemUpdateNativeContext.hpp>
#include <VX/Focus.hpp>
#include <VX/IconHandles.hpp>
#include <VX/ItemData.hpp>
#include <VX/Panel.hpp>
#include <VX/SystemDialogs.hpp>
#include <VX/Utils.hpp>

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"
#include "Messaging/MailToListDialog.hpp"
#include "Messaging/ProjectMembers.hpp"
#include "ProjectAccess/UISettings.hpp"

namespace OVC {

namespace {

constexpr int16_t kStrings = 31042;
enum StringIndex : int16_t {
  kNoTask = 1,
  kNormalPriority = 2,
  kHighPriority = 3,
  kAllUsers = 4,
  kCommentTitle = 6,
  kAddText = 9,
  kSendText = 10,
};
constexpr int16_t kUnsentAlert = 32025;
constexpr VX::ResourceId kNormalPriorityIcon = 31047;
constexpr VX::ResourceId kHighPriorityIcon = 31048;
constexpr short kPhotoSize = 32;
// Leaves 2 units beyond the 32 of the photo.
constexpr short kRowHeight = 34;

// The edit update delay the host had before the first of the live forms was built.
int liveForms = 0;
// Meaningful only while liveForms is above zero.
int32_t hostEditUpdateDelay = 0;

QN::UniString String(int16_t index) { return GetLibResIndString(kStrings, index); }

std::string Utf8(int16_t index) { return String(index).ToUtf8(); }

}  // namespace

// Carries the splitter position from a closing form to the next one: KeepSplitterTop writes it,
// and an idle event in mail mode applies it and puts back -1, which means there is nothing to
// restore.
short SendMailDialogBase::splitterTop = -1;
short SendMailDialogBase::mOpenDialogNum = 0;

// initialTask counts tasks from 1, but the popup has the no-task entry and a separator ahead of
// them. The value is raised by one here and by one more in FillTaskPopup: 1 becomes 2 and then
// entry 3, the first task, while 0 gives entry 1, no task. A null notify offers no choice of mode,
// so the form then starts in mail mode.
SendMailDialogBase::SendMailDialogBase(const ProjectMembers& members, const OVCB::PresenceService& presence,
                                       TaskList tasks, short initialTask, bool showToButton, bool* notify)
    : members_(&members),
      presence_(&presence),
      tasks_(std::make_unique<TaskRecord>(TaskRecord{std::move(tasks), MailActionRef()})),
      initialTask_(initialTask > 0 ? static_cast<short>(initialTask + 1) : initialTask),
      notify_(notify),
      mailModeAtStart_(notify == nullptr || *notify),
      showToButton_(showToButton) {
  // Only the first live form reads the delay; a second one would read the 0 set below, and the
  // host's value would be lost.
  if (liveForms++ == 0) hostEditUpdateDelay = VXGetEditUpdateDelay();
  VXSetEditUpdateDelay(0);
}

SendMailDialogBase::~SendMailDialogBase() {
  // The items belong to the window, which has gone already; only the icons the form made are its own.
  for (const VX::Icon& icon : rowIcons_) VX::ReleaseIconHandle(icon);
  // The delay stays 0 until the last form has gone, so closing one form does not change it under
  // another that is still open.
  if (--liveForms == 0) VXSetEditUpdateDelay(hostEditUpdateDelay);
}

// The photo list is created on the rectangle of the recipients text, so the two cover the same
// place and ShowCurrentDestination picks which one is seen.
SendMailDialogBase::FormItems::FormItems(VX::Panel& panel)
    : send(panel, kSendButton),
      cancel(panel, kCancelButton),
      to(panel, kToButton),
      priority(panel, kPriorityPopup),
      destinationText(panel, kRecipientsText),
      destinationList(panel, panel.GetItemData(kRecipientsText).rect),
      chooseText(panel, kChooseText),
      splitter(panel, kSplitter),
      text(panel, kTextEdit),
      task(panel, kTaskPopup),
      lowerSeparator(panel, kLowerSeparator),
      notifyCheck(panel, kNotifyCheck),
      bottomSeparator(panel, kBottomSeparator) {}

// The title is read now because comment mode replaces it and RestoreMailLayout has to put it back.
// Only the addresses of the items are kept, so `items` must live as long as the window can send
// events to the form.
void SendMailDialogBase::ConnectWindow(VX::Panel& panel, FormItems& items) {
  mailTitle_ = panel.GetTitle();
  panel.Attach(static_cast<VX::PanelObserver&>(*this));
  items.send.Attach(static_cast<VX::ButtonItemObserver&>(*this));
  items.cancel.Attach(static_cast<VX::ButtonItemObserver&>(*this));
  items.to.Attach(static_cast<VX::CheckItemObserver&>(*this));
  items.notifyCheck.Attach(static_cast<VX::CheckItemObserver&>(*this));
  items.priority.Attach(static_cast<VX::UserControlObserver&>(*this));
  items.task.Attach(static_cast<VX::UserControlObserver&>(*this));
  items.destinationText.Attach(static_cast<VX::StaticTextObserver&>(*this));
  items.chooseText.Attach(static_cast<VX::StaticTextObserver&>(*this));
  items.destinationList.Attach(static_cast<VX::ListViewObserver&>(*this));
  items.splitter.Attach(static_cast<VX::SplitterObserver&>(*this));
  items.text.Attach(static_cast<VX::TextEditObserver&>(*this));
  SetVXControls(&items.send, &items.cancel, &items.to, &items.priority, &items.destinationText, &items.destinationList,
                &items.chooseText, &items.splitter, &items.text, &items.task, &items.lowerSeparator, &items.notifyCheck,
                &items.bottomSeparator);
  // PanelIdle applies the kept splitter position and the pending height adjustment, so neither
  // would happen without idle events.
  panel.EnableIdleEvent();
}

void SendMailDialogBase::SetVXControls(VX::Button* send, VX::Button* cancel, VX::PushCheck* to,
                                       WB::PopupControl* priority, VX::LeftText* destinationText,
                                       VX::SingleSelListView* destinationList, VX::LeftText* chooseText,
                                       VX::Splitter* splitter, VX::MultiLineEdit* text, WB::PopupControl* task,
                                       VX::Separator* lowerSeparator, VX::CheckBox* notifyCheck,
                                       VX::Separator* bottomSeparator) {
  sendButton_ = send;
  cancelButton_ = cancel;
  toButton_ = to;
  priorityPopup_ = priority;
  destinationText_ = destinationText;
  destinationList_ = destinationList;
  chooseText_ = chooseText;
  splitter_ = splitter;
  textEdit_ = text;
  taskPopup_ = task;
  lowerSeparator_ = lowerSeparator;
  notifyCheck_ = notifyCheck;
  bottomSeparator_ = bottomSeparator;
}

// Methods that lay out the whole form ask this once and do nothing on a partly connected form;
// narrower methods test just the pointers they use.
bool SendMailDialogBase::HasItems() const {
  return sendButton_ != nullptr && cancelButton_ != nullptr && toButton_ != nullptr && priorityPopup_ != nullptr &&
         destinationText_ != nullptr && destinationList_ != nullptr && chooseText_ != nullptr && splitter_ != nullptr &&
         textEdit_ != nullptr && taskPopup_ != nullptr && lowerSeparator_ != nullptr && notifyCheck_ != nullptr &&
         bottomSeparator_ != nullptr;
}

// Runs in a fixed order: the contents come first, then the measurements, and RefreshLayout last,
// because switching to the comment layout needs lowerGap_.
void SendMailDialogBase::PanelOpened(const VX::PanelOpenEvent&) {
  if (!HasItems()) return;
  FillTaskPopup();
  FillPriorityPopup();
  // A preset text wins over a body already in the message; with neither, the edit is left as it
  // is.
  if (initText_ != nullptr) {
    textEdit_->SetText(*initText_);
  } else if (!GetClientMail().GetBodyText().IsEmpty()) {
    textEdit_->SetText(GetClientMail().GetBodyText());
  }
  // Opening in comment mode addresses every project member, replacing whatever logins the caller's
  // list held.
  if (!mailModeAtStart_) {
    DestinationList& destinations = GetDestinationList();
    destinations.Clear();
    for (const auto& [id, user] : members_->GetUserDataTable()) destinations.Push(user.GetLoginName());
  }
  destinationList_->SetViewMode(1);
  // Half the client width for each item gives two columns of photos.
  destinationList_->SetItemSize(static_cast<short>(destinationList_->GetClientWidth() / 2), kRowHeight);
  if (!GetDestinationList().IsEmpty()) {
    RefreshDestinationList();
  } else {
    destinationText_->Hide();
    destinationList_->Hide();
    chooseText_->Show();
  }
  // Measured before the notify row is dropped. Dropping it lowers the bottom of the text and the
  // lower separator by the same amount, so the value stays right for the two layout switches.
  lowerGap_ = static_cast<short>(lowerSeparator_->GetRect().GetBottom() - textEdit_->GetRect().GetBottom());
  if (notify_ == nullptr) {
    bottomSeparator_->Hide();
    notifyCheck_->Hide();
    // The lower separator takes the place of the hidden one and the text gets the room: with
    // separator bottoms at 300 and 330, d is 30, so the separator and the task popup go down 30
    // and the text grows by 30.
    const int d = bottomSeparator_->GetRect().GetBottom() - lowerSeparator_->GetRect().GetBottom();
    lowerSeparator_->Move(0, d);
    taskPopup_->Move(0, d);
    textEdit_->Resize(0, d);
  }
  if (!showToButton_) toButton_->Hide();
  // The height on opening is the floor under which MayMoveSplitter will not shrink the recipients
  // area.
  destinationTextHeight_ = static_cast<short>(destinationText_->GetHeight());
  RefreshLayout();
}

void SendMailDialogBase::FillTaskPopup() {
  taskPopup_->AppendItem(String(kNoTask));
  tasks_->selected = MailActionRef();
  if (tasks_->tasks.IsEmpty()) {
    taskPopup_->SelectItem(1);
    taskPopup_->Disable();
    return;
  }
  taskPopup_->AppendSeparator();
  for (size_t i = 0; i < tasks_->tasks.GetSize(); ++i) {
    short entry = taskPopup_->AppendItem(tasks_->tasks[i].first);
    // The item data is the task's index plus one, which leaves 0 free to mean no task; readers
    // subtract the one again.
    taskPopup_->SetItemData(entry, static_cast<int64_t>(i + 1));
  }
  const short entry = static_cast<short>(initialTask_ + 1);
  // An entry outside the popup selects nothing here, and the chosen task stays empty.
  if (entry >= 1 && entry <= taskPopup_->GetItemCount()) {
    taskPopup_->SelectItem(entry);
    const int64_t task = taskPopup_->GetItemData(entry);
    if (task > 0) tasks_->selected = tasks_->tasks[static_cast<size_t>(task - 1)].second;
  }
  taskPopup_->Enable();
}

// The order of the entries is a contract with UserControlChanged, which takes entry 2 as high and
// any other as low. importance_ is set by hand to match the entry selected at the start.
void SendMailDialogBase::FillPriorityPopup() {
  priorityPopup_->SetButtonType(1);
  priorityPopup_->AppendItem(String(kNormalPriority), VX::Icon(kNormalPriorityIcon, GetLibResModule()));
  priorityPopup_->AppendItem(String(kHighPriority), VX::Icon(kHighPriorityIcon, GetLibResModule()));
  priorityPopup_->SelectItem(1);
  importance_ = ClientMail::Importance::Low;
}

// Brings the check box, the button text and the geometry in line with the current mode. The
// visibility of toButton_ tells which layout stands, so a repeated call in the same mode does not
// shift the text edit twice. With the notify check hidden there is no mode to switch, and only the
// send button is updated.
void SendMailDialogBase::RefreshLayout() {
  if (!HasItems()) return;
  if (!notifyCheck_->IsVisible()) {
    SetSendButtonStatus();
    return;
  }
  const bool mailMode = IsMailMode();
  notifyCheck_->SetState(mailMode);
  sendButton_->SetText(String(mailMode ? kSendText : kAddText));
  // Height of everything above the text edit, from the higher of the two top controls down to the
  // bottom of the splitter. Hidden items keep their rectangles, so it can be computed in both
  // layouts.
  const int blockHeight =
      splitter_->GetRect().GetBottom() - std::min(toButton_->GetRect().GetTop(), priorityPopup_->GetRect().GetTop());
  if (!mailMode && toButton_->IsVisible()) {
    ApplyCommentLayout(blockHeight);
  } else if (mailMode && !toButton_->IsVisible()) {
    RestoreMailLayout(blockHeight);
  }
  SetSendButtonStatus();
}

// Gives the text edit the room of the hidden controls above and below it. With a block of 100 and
// a lowerGap_ of 40, its top rises by 100 and its height grows by 140, so its bottom drops by 40
// to the bottom of the lower separator.
void SendMailDialogBase::ApplyCommentLayout(int blockHeight) {
  for (VX::Item* item : std::initializer_list<VX::Item*>{toButton_, chooseText_, destinationText_, destinationList_,
                                                         splitter_, priorityPopup_, taskPopup_, lowerSeparator_}) {
    item->Hide();
  }
  textEdit_->MoveAndResize(0, -blockHeight, 0, blockHeight + lowerGap_);
  SetTitle(Utf8(kCommentTitle).c_str());
}

// Undoes ApplyCommentLayout with the opposite amounts. The window may have been made smaller in
// comment mode, which can leave the text under its least height once the controls are back;
// RestackBelowText then makes room.
void SendMailDialogBase::RestoreMailLayout(int blockHeight) {
  textEdit_->MoveAndResize(0, blockHeight, 0, -(blockHeight + lowerGap_));
  toButton_->Show();
  ShowRecipientsOrPrompt();
  for (VX::Item* item : std::initializer_list<VX::Item*>{splitter_, priorityPopup_, taskPopup_, lowerSeparator_}) {
    item->Show();
  }
  if (textEdit_->GetHeight() < kMinimumTextHeight) RestackBelowText();
  SetTitle(mailTitle_.ToUtf8().c_str());
}

// First takes the missing height from the recipients: if the text is 30 too low, k is -30, the
// recipients shrink by 30, the splitter rises by 30 and the text grows upwards by 30 with its
// bottom unmoved. The controls below are then stacked again from the top down, each placed from
// the one already settled, and the window height follows.
void SendMailDialogBase::RestackBelowText() {
  const int k = textEdit_->GetHeight() - kMinimumTextHeight;
  ResizeRecipientsArea(0, k);
  splitter_->Move(0, k);
  textEdit_->MoveAndResize(0, k, 0, -k);
  const int lower = 8 + textEdit_->GetRect().GetBottom() - taskPopup_->GetRect().GetTop();
  taskPopup_->Move(0, lower);
  lowerSeparator_->Move(0, lower);
  notifyCheck_->Move(0, lower);
  bottomSeparator_->Move(0, 10 + notifyCheck_->GetRect().GetBottom() - bottomSeparator_->GetRect().GetTop());
  const int c = 9 + bottomSeparator_->GetRect().GetBottom() - cancelButton_->GetRect().GetTop();
  // The flag makes WindowResized ignore a resize event raised by this call; handling it would move
  // items that are placed by hand here.
  resizing_ = true;
  Resize(0, static_cast<short>(c));
  resizing_ = false;
  cancelButton_->Move(0, c);
  sendButton_->Move(0, c);
}

void SendMailDialogBase::ShowRecipientsOrPrompt() {
  if (GetDestinationList().IsEmpty()) {
    destinationText_->Hide();
    destinationList_->Hide();
    chooseText_->Show();
  } else {
    chooseText_->Hide();
    ShowCurrentDestination();
  }
}

// The two recipient views and the prompt share one place, so they change size together;
// MayMoveSplitter counts on this when it checks only the height of destinationText_.
void SendMailDialogBase::ResizeRecipientsArea(int dw, int dh) {
  destinationText_->Resize(dw, dh);
  destinationList_->Resize(dw, dh);
  chooseText_->Resize(dw, dh);
}

// Rebuilds the view from the recipient list. With all users chosen, a single phrase replaces the
// names and the rows are left alone, since the list is hidden then. Otherwise the rows follow the
// order of the members, not of the recipients, and a login that matches no member gets no row.
void SendMailDialogBase::RefreshDestinationList() {
  if (destinationText_ == nullptr || destinationList_ == nullptr || chooseText_ == nullptr) return;
  if (allUsers_) {
    destinationText_->SetText(String(kAllUsers));
    chooseText_->Hide();
    ShowCurrentDestination();
    return;
  }
  ClearDestinationList();
  const DestinationList& destinations = GetDestinationList();
  QN::UniString text;
  for (const Inner::ShownMember& member : Inner::ListShownMembers(*members_)) {
    if (!destinations.Contains(member.login)) continue;
    text += member.fullName;
    text += Inner::recipientSeparator;
    const short row = destinationList_->AppendItem();
    const VX::Icon icon = MakeUserPhotoIcon(member.photo, kPhotoSize, kPhotoSize, /*online=*/true);
    // The list shows the icon but the form must release it, so each one is kept. Names are pushed
    // in row order, which lets ListRowToolTip find the name of row n at index n - 1.
    rowIcons_.push_back(icon);
    rowNames_.push_back(member.fullName);
    destinationList_->SetItemIcon(row, icon);
    destinationList_->SetItemValue(row, row);
    destinationList_->SetItemText(row, member.shownName);
  }
  // Reached with an empty text also when the recipient list has logins but none belongs to a
  // member; the prompt is shown then too.
  if (text.IsEmpty()) {
    destinationText_->Hide();
    destinationList_->Hide();
    chooseText_->Show();
  } else {
    chooseText_->Hide();
    ShowCurrentDestination();
    destinationText_->SetText(text);
  }
}

void SendMailDialogBase::ShowCurrentDestination() {
  // All users have no rows of their own, so that choice is shown as text even when photos are
  // switched on.
  const bool showText = !UISettings::UseUserPhotoOnUI() || allUsers_;
  destinationText_->SetVisibility(showText);
  destinationList_->SetVisibility(!showText);
}

// Emptying rowIcons_ matters as much as releasing the icons: the base destructor walks the same
// vector and would otherwise release them a second time.
void SendMailDialogBase::ClearDestinationList() {
  for (const VX::Icon& icon : rowIcons_) VX::ReleaseIconHandle(icon);
  rowIcons_.clear();
  rowNames_.clear();
  if (destinationList_ != nullptr) destinationList_->DeleteAllItems();
}

// Fits the recipients area to what it shows by working out a height change and passing it on as a
// splitter move. It measures the visible control, so the right one must be shown before the call.
void SendMailDialogBase::AdjustDestinationTextHeight() {
  if (destinationText_ == nullptr || chooseText_ == nullptr || destinationList_ == nullptr) return;
  int change = 0;
  if (destinationList_->IsVisible()) {
    const int columns =
        std::max(1, destinationList_->GetClientWidth() / std::max<int>(1, destinationList_->GetItemWidth()));
    // Rounds up to whole rows: 5 photos in 2 columns give (5 - 1) / 2 + 1 = 3 rows, of which the
    // loop below shows at most 2.
    const int rows = (destinationList_->GetItemCount() - 1) / columns + 1;
    // The text edit keeps its least height: where two rows of photos do not fit above it, one row still does.
    for (int shown = std::min(rows, 2); shown >= 1; --shown) {
      change = shown * destinationList_->GetItemHeight() - destinationList_->GetClientHeight();
      if (MayMoveSplitter(static_cast<short>(change))) break;
    }
  } else {
    VX::LeftText* shown = destinationText_->IsVisible() ? destinationText_
                          : chooseText_->IsVisible()    ? chooseText_
                                                        : nullptr;
    if (shown == nullptr) return;
    const QN::UniString text = shown->GetText();
    if (text.IsEmpty()) return;
    const short fontSize = shown->GetFontSize();
    const QN::UniString wrapped =
        VX::Utils::WordWrapTextToWidth(text, shown->GetWidth(), fontSize, Inner::recipientSeparator);
    const VX::Size size = VX::Utils::GetTextDimensions(wrapped, fontSize, shown->GetWidth(), 10000, /*wordWrap=*/false);
    if (shown == destinationText_) destinationText_->SetText(wrapped);
    // May be negative, which shrinks the area. A text 60 high in a control of 40 gives 25, the
    // last 5 being spare room.
    change = size.height - shown->GetHeight() + 5;
  }
  HandleSplitterDragged(static_cast<short>(change));
}

// A move must leave the recipients at least their opening height and the text its least height.
// Zero counts as no move.
bool SendMailDialogBase::MayMoveSplitter(short d) const {
  return splitter_ != nullptr && destinationText_ != nullptr && destinationList_ != nullptr && chooseText_ != nullptr &&
         textEdit_ != nullptr && d != 0 && destinationText_->GetHeight() + d >= destinationTextHeight_ &&
         textEdit_->GetHeight() - d >= kMinimumTextHeight;
}

// A move beyond the limits is dropped whole, not cut down to the nearest allowed one. What the
// recipients gain the text loses, so its bottom edge stays where it was.
void SendMailDialogBase::MoveSplitter(short d) {
  if (!MayMoveSplitter(d)) return;
  VX::Panel& panel = splitter_->GetPanel();
  panel.BeginMoveResizeItems();
  splitter_->Move(0, d);
  ResizeRecipientsArea(0, d);
  textEdit_->MoveAndResize(0, d, 0, -d);
  panel.EndMoveResizeItems();
}

void SendMailDialogBase::SplitterDragged(const VX::SplitterDragEvent& event) {
  if (splitter_ == nullptr) return;
  // The event carries a position, while the move needs a distance from where the splitter is now.
  HandleSplitterDragged(static_cast<short>(event.GetPosition() - splitter_->GetRect().GetTop()));
}

void SendMailDialogBase::TextEditChanged(const VX::TextEditChangeEvent& event) {
  if (textEdit_ != nullptr && event.GetSource() == textEdit_) SetSendButtonStatus();
}

// Does the work put off until the window is up. Both adjustments wait while the form is in comment
// mode, where the splitter is hidden, and are applied once mail mode is back.
void SendMailDialogBase::PanelIdle(const VX::PanelIdleEvent& event) {
  if (splitter_ == nullptr) return;
  if (IsMailMode()) {
    if (splitterTop > 0) {
      HandleSplitterDragged(static_cast<short>(splitterTop - splitter_->GetRect().GetTop()));
      // Cleared even if the move was refused, so the position is tried once and not on every idle
      // event.
      splitterTop = -1;
    }
    if (heightAdjustmentPending_) {
      AdjustDestinationTextHeight();
      heightAdjustmentPending_ = false;
    }
  }
  VX::Panel* focused = nullptr;
  if (VXGetFocus(&focused) == 8 && focused == event.GetSource()) SetSendButtonStatus();
}

VX::Rect SendMailDialogBase::ClientAreaOnScreen(const VX::Dialog& window) {
  const VX::Point origin = window.GetClientOrigin();
  return VX::Rect::FromSize(origin.x, origin.y, window.GetClientWidth(), window.GetClientHeight());
}

void SendMailDialogBase::WindowResized(const VX::PanelResizeEvent& event) {
  if (resizing_) return;
  VX::Panel& panel = *event.GetSource();
  panel.BeginMoveResizeItems();
  HandlePanelResized(panel, event);
  panel.EndMoveResizeItems();
}

// The text edit takes the change in height as long as it keeps its least height; after that the
// recipients area takes the rest. If the text is 10 above that limit and the window loses 30, e is
// -10 and r is -20: the text shrinks by 10 and moves up 20, and the recipients lose 20.
void SendMailDialogBase::HandlePanelResized(VX::Panel& panel, const VX::PanelResizeEvent& event) {
  if (!HasItems()) return;
  const int dx = event.GetHorizontalChange();
  const int dy = event.GetVerticalChange();
  const int h = textEdit_->GetHeight();
  if (h + dy >= kMinimumTextHeight) {
    ResizeRecipientsArea(dx, 0);
    textEdit_->Resize(dx, dy);
    splitter_->Resize(dx, 0);
  } else {
    const int e = kMinimumTextHeight - h;
    const int r = dy - e;
    ResizeRecipientsArea(dx, r);
    splitter_->MoveAndResize(0, r, dx, 0);
    textEdit_->MoveAndResize(0, r, dx, e);
  }
  // Hidden controls are moved as well, so that they are in the right place when RestoreMailLayout
  // shows them again.
  ApplyResizeTable(panel, event,
                   {{*cancelButton_, Follow::MoveY},
                    {*sendButton_, Follow::MoveX | Follow::MoveY},
                    {*taskPopup_, Follow::MoveY | Follow::GrowX},
                    {*priorityPopup_, Follow::MoveX},
                    {*lowerSeparator_, Follow::MoveY | Follow::GrowX},
                    {*bottomSeparator_, Follow::MoveY | Follow::GrowX},
                    {*notifyCheck_, Follow::MoveY}});
  // In comment mode the text starts above the hidden splitter, so a shrinking window can bring its
  // bottom edge close to the splitter or past it. The splitter is pulled up until 5 units are
  // left: a distance of 2 gives d = -3.
  if (textEdit_->GetRect().GetBottom() - splitter_->GetRect().GetBottom() < 5) {
    const int d = textEdit_->GetRect().GetBottom() - splitter_->GetRect().GetBottom() - 5;
    splitter_->Move(0, d);
    ResizeRecipientsArea(0, d);
  }
}

// Both the mode at the start and the present one set a condition. A form that stays in mail mode
// needs recipients, one that stays in comment mode needs text, and one that was switched needs
// both. Text counts from two characters on.
void SendMailDialogBase::SetSendButtonStatus() {
  if (textEdit_ == nullptr || sendButton_ == nullptr) return;
  const bool hasRecipients = !GetDestinationList().IsEmpty();
  const bool hasText = textEdit_->GetText().GetLength() > 1;
  const bool first = mailModeAtStart_ ? hasRecipients : hasText;
  const bool second = IsMailMode() ? hasRecipients : hasText;
  const bool enabled = first && second;
  if (sendButton_->IsEnabled() != enabled) sendButton_->SetStatus(enabled);
}

void SendMailDialogBase::UserControlChanged(const VX::UserControlChangeEvent& event) {
  if (taskPopup_ != nullptr && event.GetSource() == taskPopup_) {
    // An entry whose data is not above 0 stands for no task and clears the earlier choice.
    const int64_t task = taskPopup_->GetItemData(taskPopup_->GetSelectedItem());
    tasks_->selected = task > 0 ? tasks_->tasks[static_cast<size_t>(task - 1)].second : MailActionRef();
  } else if (priorityPopup_ != nullptr && event.GetSource() == priorityPopup_) {
    importance_ = priorityPopup_->GetSelectedItem() == 2 ? ClientMail::Importance::High : ClientMail::Importance::Low;
  }
}

// The notify check writes straight into the caller's flag and then has the layout follow; the To
// button opens the recipient chooser.
void SendMailDialogBase::CheckItemChanged(const VX::CheckItemChangeEvent& event) {
  if (notifyCheck_ != nullptr && event.GetSource() == notifyCheck_) {
    if (notify_ == nullptr) return;
    *notify_ = notifyCheck_->IsChecked();
    RefreshLayout();
  } else if (toButton_ != nullptr && event.GetSource() == toButton_) {
    RunChooser();
  }
}

// The chooser works on this form and is gone before the views are rebuilt, so its tick is read out
// first. allUsers_ must be set before the refresh, which reads it, and the height is adjusted
// last, because it depends on which view became visible.
void SendMailDialogBase::RunChooser() {
  bool allTicked = false;
  {
    MailToListDialog chooser(*this);
    chooser.Invoke();
    allTicked = chooser.IsAllUsersChecked();
  }
  // A chooser without members has "All Users" ticked, but it chose nobody.
  allUsers_ = allTicked && !GetDestinationList().IsEmpty();
  RefreshDestinationList();
  AdjustDestinationTextHeight();
  SetSendButtonStatus();
}

void SendMailDialogBase::ItemToolTipRequested(const VX::ItemHelpEvent& event, QN::UniString* toolTip) {
  if (destinationList_ != nullptr && event.GetSource() == destinationList_) {
    *toolTip = ListRowToolTip();
  } else if (destinationText_ != nullptr && event.GetSource() == destinationText_) {
    *toolTip = RecipientsToolTip();
  }
}

// The row the pointer rests on; the headless list has no pointer, so the row the user picked stands for it.
QN::UniString SendMailDialogBase::ListRowToolTip() const {
  const short row = destinationList_->GetSelectedItem();
  // Rows count from 1, so 0 or a negative row has no name, and the upper check keeps the index
  // inside rowNames_.
  if (row < 1 || static_cast<size_t>(row) > rowNames_.size()) return QN::UniString();
  return rowNames_[static_cast<size_t>(row - 1)];
}

// The all-users phrase is returned as it stands; a list of names is wrapped to the width of the
// control.
QN::UniString SendMailDialogBase::RecipientsToolTip() const {
  const QN::UniString text = destinationText_->GetText();
  if (text.IsEmpty()) return text;
  const QN::UniString allUsers = String(kAllUsers);
  if (text == allUsers) return allUsers;
  return Inner::WrapTextForToolTip(text, destinationText_->GetWidth());
}

// Writes the form into the message given by GetClientMail. A false result makes
// PanelCloseRequested refuse the close, so the form stays open when there is no text edit to read
// from.
bool SendMailDialogBase::SetMail() {
  if (textEdit_ == nullptr) return false;
  ClientMail& mail = GetClientMail();
  mail.SetBodyText(textEdit_->GetText());
  ClientMail::ActionList actions;
  // The action list has one entry at most; without a chosen task an empty list replaces what the
  // message held.
  if (tasks_->selected) actions.Push(tasks_->selected);
  mail.SetActionList(actions);
  mail.SetImportance(static_cast<ClientMail::Importance::Value>(importance_));
  mail.SetType(ClientMail::Type::Normal);
  return true;
}

bool SendMailDialogBase::HasUnsentText() const { return textEdit_ != nullptr && !textEdit_->GetText().IsEmpty(); }

void SendMailDialogBase::KeepSplitterTop() {
  if (splitter_ != nullptr) splitterTop = static_cast<short>(splitter_->GetRect().GetTop());
}

// SetMail is called only for an accepted close, so cancelling leaves the message as it was. A
// request that is neither cancelled nor accepted is refused.
void SendMailDialogBase::PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) {
  *accepted = event.IsCancelled() || (event.IsAccepted() && SetMail());
  if (!*accepted || splitter_ == nullptr || textEdit_ == nullptr) return;
  // Asks only when text would be lost through the close box. An answer of 2 keeps the form open,
  // and the splitter position is not stored then.
  if (!event.IsAccepted() && !cancelledByButton_ && HasUnsentText() && LibResAlert(kUnsentAlert) == 2) {
    *accepted = false;
    return;
  }
  KeepSplitterTop();
}

// The icon belongs to the caller, who must release it, as ClearDestinationList does for the rows.
// A member who is not online gets a veiled photo.
VX::Icon MakeUserPhotoIcon(const RodEruziri::NativeImage& photo, int width, int height, bool online) {
  return RX::Image(GetUserPhoto(photo, width, height, /*useDefault=*/true, /*veil=*/!online)).ToVXIcon();
}

void DrawUserPhoto(const VX::UserItemUpdateEvent& event, const VX::Item& item, const RodEruziri::NativeImage& photo) {
  RodEruziri::UserItemUpdateNativeContext context(event);
  RodEruziri::ImagePlacement placement;
  placement.x = 1;
  placement.y = 1;
  placement.opacity = 1.0f;
  context.DrawImage(GetUserPhoto(photo, item.GetWidth(), item.GetHeight(), /*useDefault=*/true, /*veil=*/false),
                    placement);
}

}  // namespace OVC

namespace OVC::Inner {

namespace {

// A text exactly as wide as the limit already counts as too wide.
bool TooWide(const std::u16string& text, int width) {
  return VX::Utils::GetTextDimensions(QN::UniString(text), 0, 500, 500, /*wordWrap=*/true).width >= width;
}

}  // namespace

// Breaks the text at blanks by adding one word at a time, each with the blank after it, and
// measuring the whole result again. If only "red green " fits, adding "blue" is too wide, so the
// blank after "green" becomes a line break and the result is "red green" above "blue".
QN::UniString WrapTextForToolTip(const QN::UniString& text, int width) {
  std::u16string rest = text.GetContent();
  std::u16string result;
  while (!rest.empty()) {
    const size_t blank = rest.find(u' ');
    const std::u16string word = rest.substr(0, blank == std::u16string::npos ? rest.size() : blank + 1);
    result += word;
    if (TooWide(result, width)) {
      // The word is taken off first so that the search finds the blank before it and not the one
      // at its own end.
      result.erase(result.size() - word.size());
      const size_t lastBlank = result.rfind(u' ');
      if (lastBlank != std::u16string::npos) result[lastBlank] = u'\n';
      result += word;
      std::u16string carry;
      // For a word too long even on a fresh line: characters move from its end to the front of
      // carry, which keeps their order, until the rest fits.
      while (!result.empty() && TooWide(result, width)) {
        carry.insert(carry.begin(), result.back());
        result.pop_back();
      }
      // Only a word that did not fit on a line of its own leaves a carry for the next line.
      if (!carry.empty()) result += u'\n' + carry;
    }
    // A word holds at least one character, even if it is just a blank, so the loop comes to an
    // end.
    rest.erase(0, word.size());
  }
  return QN::UniString(std::move(result));
}

// Counts the full names in a first pass, because the first of several namesakes must be marked
// too. Two members called "Guest" with logins g1 and g2 are shown as "Guest (g1)" and "Guest
// (g2)", while fullName stays "Guest" for both. The order is that of the user table.
std::vector<ShownMember> ListShownMembers(const ProjectMembers& members) {
  std::map<QN::UniString, int> namesakes;
  for (const auto& [id, user] : members.GetUserDataTable()) ++namesakes[user.GetFullName()];
  std::vector<ShownMember> shown;
  for (const auto& [id, user] : members.GetUserDataTable()) {
    ShownMember member{user.GetLoginName(), user.GetFullName(), user.GetFullName(), user.GetImage()};
    if (namesakes[user.GetFullName()] > 1) {
      member.shownName += " (";
      member.shownName += user.GetLoginName();
      member.shownName += ")";
    }
    shown.push_back(std::move(member));
  }
  return shown;
}

}  // namespace OVC::Inner
