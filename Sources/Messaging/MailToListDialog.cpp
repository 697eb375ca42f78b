/*
 * Fills a three-column list with the project's members, keeps one record per row in rows_, and
 * turns clicks into changes of those records. The constructor builds the rows from the owner's
 * member list and its present recipients; the click handlers then change the selected flags first
 * and redraw the ticks from them. The owner's recipient list stays untouched until PanelClosed
 * rebuilds it from the flags. List rows count from 1 and rows_ from 0, so row r belongs to rows_[r
 * - 1].
 */
#include "Messaging/MailToListDialog.hpp"

#include <VX/IconHandles.hpp>
#include <VX/Utils.hpp>

#include "Base/UIUtilities.hpp"
#include "ProjectAccess/UISettings.hpp"

namespace OVC {

namespace {

constexpr VX::ResourceId kOnlineIcon = 31044;
constexpr VX::ResourceId kOfflineIcon = 31045;
// The dialog library's list icons of a ticked and an unticked row.
constexpr VX::ResourceId kTicked = -3;
constexpr VX::ResourceId kUnticked = -4;
constexpr short kPhotoSize = 32;
constexpr short kPhotoRowHeight = 36;
constexpr short kPhotoJustification = 256;

}  // namespace

SendMailDialogBase::MailToListDialog::MailToListDialog(SendMailDialogBase& owner)
    : VX::ModalDialog(GetLibResModule(), kDialogId),
      allUsers_(*this, kAllUsersCheck),
      separator_(*this, kSeparator),
      list_(*this, kMemberList),
      owner_(&owner) {
  // Filling comes before the observers are attached, so setting the "All Users" box in here sends
  // no CheckItemChanged to this dialog.
  FillMemberList();
  Attach(static_cast<VX::PanelObserver&>(*this));
  list_.Attach(static_cast<VX::ListBoxObserver&>(*this));
  allUsers_.Attach(static_cast<VX::CheckItemObserver&>(*this));
}

SendMailDialogBase::MailToListDialog::~MailToListDialog() {
  Detach(static_cast<VX::PanelObserver&>(*this));
  list_.Detach(static_cast<VX::ListBoxObserver&>(*this));
  allUsers_.Detach(static_cast<VX::CheckItemObserver&>(*this));
  for (short row = 1; row <= list_.GetItemCount(); ++row) VX::ReleaseIconHandle(list_.GetTabItemIcon(row, 2));
  rows_.Clear();
}

void SendMailDialogBase::MailToListDialog::FillMemberList() {
  const bool photos = UISettings::UseUserPhotoOnUI();
  list_.SetTabFieldCount(3);
  if (photos) {
    list_.SetTabFieldProperties(1, list_.GetTabFieldBeginPosition(1), list_.GetTabFieldEndPosition(1),
                                kPhotoJustification, list_.GetTabFieldTruncation(1));
    list_.SetItemHeight(kPhotoRowHeight);
  }
  // Two widths serve three columns: 18 for the tick, then 38 with photos (32 for the picture and 6
  // spare) or 16 with presence icons.
  Inner::SetListBoxTabWidths(list_, photos ? QN::Array<int16_t>{18, 38} : QN::Array<int16_t>{18, 16});
  const std::vector<Inner::ShownMember> members = Inner::ListShownMembers(*owner_->members_);
  const DestinationList& destinations = owner_->GetDestinationList();
  for (const Inner::ShownMember& member : members) {
    // The record must be pushed before ShowTick draws the row, because ShowTick reads the flag
    // from rows_.
    rows_.Push(MemberStruct{member.login, member.shownName, destinations.Contains(member.login)});
    const short row = list_.AppendItem();
    ShowTick(row);
    const bool online = owner_->presence_->IsOnline(member.login);
    list_.SetTabItemIcon(row, 2,
                         photos ? MakeUserPhotoIcon(member.photo, kPhotoSize, kPhotoSize, online)
                                : VX::Icon(online ? kOnlineIcon : kOfflineIcon, GetLibResModule()));
    list_.SetTabItemText(row, 3, member.shownName);
    list_.SetItemValue(row, row);
  }
  TickAllUsersWhenEveryoneIs();
}

void SendMailDialogBase::MailToListDialog::ShowTick(short row) {
  list_.SetTabItemIcon(row, 1, VX::Icon(rows_[static_cast<size_t>(row - 1)].selected ? kTicked : kUnticked, 0));
}

void SendMailDialogBase::MailToListDialog::TickAllUsersWhenEveryoneIs() {
  // With no rows the flag stays true, so the box of an empty list is ticked.
  bool everyone = true;
  for (const MemberStruct& row : rows_) everyone = everyone && row.selected;
  allUsers_.SetState(everyone);
}

void SendMailDialogBase::MailToListDialog::PanelOpened(const VX::PanelOpenEvent&) {
  if (owner_->toButton_ == nullptr) return;
  const VX::Rect client = owner_->GetClientRectation();
  VX::Rect button = owner_->toButton_->GetRect();
  button.Offset(client.GetLeft(), client.GetTop());
  VX::Rect frame = GetFrameRect();
  frame.MoveTo(button.GetLeft() - frame.GetWidth(), button.GetTop());
  // Copied before the frame is pushed into the screen, so the flip starts from the wanted place.
  // With a button at 150 to 210, a frame 200 wide and a screen starting at 0, the frame wants -50
  // and is pushed to 0; its right edge 200 then covers the button, and the flipped one lands at
  // -50 + 200 + 60 = 210, the button's right edge.
  VX::Rect flipped = frame;
  const VX::Rect screen = VX::GetMonitorRectFromRect(button);
  VX::Utils::KeepRectInScreen(frame, screen);
  if (frame.GetRight() > button.GetLeft()) {
    // No room on the left: the chooser goes right of the button when it fits there.
    flipped.Offset(flipped.GetWidth() + button.GetWidth(), 0);
    VX::Utils::KeepRectInScreen(flipped, screen);
    if (flipped.GetLeft() == button.GetRight()) frame = flipped;
  }
  SetFrameRect(frame);
}

void SendMailDialogBase::MailToListDialog::ListBoxClicked(const VX::ListBoxClickEvent& event) {
  const short row = event.GetListItem();
  const int x = event.GetMouseOffset().x;
  if (row < 1 || static_cast<size_t>(row) > rows_.GetSize()) return;
  // Only the tick column toggles a member; its begin position belongs to it, its end position does
  // not.
  if (x < list_.GetTabFieldBeginPosition(1) || x >= list_.GetTabFieldEndPosition(1)) return;
  MemberStruct& member = rows_[static_cast<size_t>(row - 1)];
  member.selected = !member.selected;
  ShowTick(row);
  TickAllUsersWhenEveryoneIs();
}

void SendMailDialogBase::MailToListDialog::CheckItemChanged(const VX::CheckItemChangeEvent& event) {
  if (event.GetSource() != &allUsers_) return;
  const bool selected = allUsers_.IsChecked();
  for (size_t i = 0; i < rows_.GetSize(); ++i) {
    rows_[i].selected = selected;
    ShowTick(static_cast<short>(i + 1));
  }
}

void SendMailDialogBase::MailToListDialog::PanelClosed(const VX::PanelCloseEvent&) {
  DestinationList& destinations = owner_->GetDestinationList();
  // Rebuilding from nothing also drops a recipient that has no row here.
  destinations.Clear();
  for (const MemberStruct& row : rows_) {
    if (row.selected) destinations.Push(row.login);
  }
  if (owner_->toButton_ != nullptr) owner_->toButton_->Uncheck();
}

}  // namespace OVC
