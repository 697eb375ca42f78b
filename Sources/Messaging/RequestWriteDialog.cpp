/*
 * Lets the user edit the text and priority of an ownership message and stores the result in mail_;
 * it does not send anything itself. The constructor builds the addressee text and gives mail_ its
 * starting values, and PanelOpened fills the items. Changes then stay in importance_ and the text
 * item until an accepted close makes SetMail write them. The rest divides the height between
 * addressees and text when the splitter is dragged or the dialog is resized.
 */
#include "Messaging/RequestWriteDialog.hpp"

#include <VX/Icon.hpp>

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"
#include "Messaging/SendMailDialogBase.hpp"

namespace OVC {

namespace {

constexpr int16_t kStrings = 31050;
enum StringIndex : int16_t {
  kOwnershipRequestTitle = 1,
  kAssignmentTitle = 2,
  kDeniedTitle = 3,
  kRevokedTitle = 4,
  kRequestText = 6,
  kAssignText = 7,
};
constexpr int16_t kFormStrings = 31042;
enum FormStringIndex : int16_t { kNormalPriority = 2, kHighPriority = 3, kAllUsers = 4 };
constexpr VX::ResourceId kNormalPriorityIcon = 31047;
constexpr VX::ResourceId kHighPriorityIcon = 31048;
constexpr short kMenuButtonType = 3;
constexpr int kMinimumAddresseesHeight = 28;
constexpr int kMinimumTextHeight = 70;

}  // namespace

RequestWriteDialog::RequestWriteDialog(const Addressees& addressees, const QN::UniString& text,
                                       ClientMail::Type::Value type, ClientMail& mail)
    : VX::ModalDialog(GetLibResModule(), kDialogId),
      photoItem_(*this, kPhotoItem),
      priority_(*this, kPriorityMenu),
      addressees_(*this, kAddresseesText),
      text_(*this, kTextEdit),
      separator_(*this, kSeparator),
      cancel_(*this, kCancelButton),
      send_(*this, kSendButton),
      splitter_(*this, kSplitter),
      messageText_(text),
      mail_(mail),
      type_(type) {
  Attach(static_cast<VX::PanelObserver&>(*this));
  photoItem_.Attach(static_cast<VX::UserItemObserver&>(*this));
  addressees_.Attach(static_cast<VX::StaticTextObserver&>(*this));
  cancel_.Attach(static_cast<VX::ButtonItemObserver&>(*this));
  send_.Attach(static_cast<VX::ButtonItemObserver&>(*this));
  priority_.Attach(static_cast<VX::UserControlObserver&>(*this));
  splitter_.Attach(static_cast<VX::SplitterObserver&>(*this));
  text_.Attach(static_cast<VX::TextEditObserver&>(*this));
  // Must come before WriteRecipients, which reads the addresseeText_ built here.
  FillDestinationList(addressees);
  // mail_ is complete before the dialog opens. A cancelled dialog skips SetMail, so mail_ then
  // keeps these starting values.
  mail_.SetType(type_);
  mail_.SetBodyText(messageText_);
  mail_.SetImportance(importance_);
  WriteRecipients();
}

RequestWriteDialog::~RequestWriteDialog() {
  text_.Detach(static_cast<VX::TextEditObserver&>(*this));
  splitter_.Detach(static_cast<VX::SplitterObserver&>(*this));
  priority_.Detach(static_cast<VX::UserControlObserver&>(*this));
  send_.Detach(static_cast<VX::ButtonItemObserver&>(*this));
  cancel_.Detach(static_cast<VX::ButtonItemObserver&>(*this));
  addressees_.Detach(static_cast<VX::StaticTextObserver&>(*this));
  photoItem_.Detach(static_cast<VX::UserItemObserver&>(*this));
  Detach(static_cast<VX::PanelObserver&>(*this));
}

// Joins the names with "; " between them and none after the last, so A, B and C give "A; B; C".
// The photo is the first one that is not empty: if A has none, B's is shown.
void RequestWriteDialog::FillDestinationList(const Addressees& addressees) {
  for (size_t i = 0; i < addressees.GetSize(); ++i) {
    addresseeText_ += addressees[i].first;
    if (i + 1 < addressees.GetSize()) addresseeText_ += "; ";
    if (photo_.IsEmpty()) photo_ = addressees[i].second;
  }
}

// A text of one character names nobody, so the record keeps its own recipients' names.
void RequestWriteDialog::WriteRecipients() {
  if (addresseeText_.GetLength() > 1) mail_.SetRecipientsFullName(addresseeText_);
}

void RequestWriteDialog::PanelOpened(const VX::PanelOpenEvent&) {
  addressees_.SetText(addresseeText_);
  text_.SetText(messageText_);
  priority_.SetButtonType(kMenuButtonType);
  const VX::Icon normal(kNormalPriorityIcon, GetLibResModule());
  // The order of these two entries matters, because UserControlChanged takes entry 1 as the normal
  // priority and the other as high.
  priority_.AppendItem(GetLibResIndString(kFormStrings, kNormalPriority), normal);
  priority_.AppendItem(GetLibResIndString(kFormStrings, kHighPriority), VX::Icon(kHighPriorityIcon, GetLibResModule()));
  priority_.SetButtonIcon(normal);
  SetTitleAndConfirmText();
}

void RequestWriteDialog::SetTitleAndConfirmText() {
  // 0 means no text of its own, which works because the string indexes used here start at 1.
  // Denied and revoked messages get a title but leave the send button's text alone, and other
  // types change neither.
  int16_t title = 0;
  int16_t confirm = 0;
  switch (type_) {
    case ClientMail::Type::Request:
      title = kOwnershipRequestTitle;
      confirm = kRequestText;
      break;
    case ClientMail::Type::RequestAccepted:
      title = kAssignmentTitle;
      confirm = kAssignText;
      break;
    case ClientMail::Type::RequestDenied:
      title = kDeniedTitle;
      break;
    case ClientMail::Type::RequestRevoked:
      title = kRevokedTitle;
      break;
    default:
      break;
  }
  if (title != 0) SetTitle(GetLibResIndString(kStrings, title));
  if (confirm != 0) send_.SetText(GetLibResIndString(kStrings, confirm));
}

void RequestWriteDialog::UserControlChanged(const VX::UserControlChangeEvent& event) {
  if (event.GetSource() != &priority_) return;
  const short entry = static_cast<short>(event.GetValue());
  // Entries count from 1 to the item count; anything else leaves icon and importance as they were.
  if (entry < 1 || entry > priority_.GetItemCount()) return;
  priority_.SetButtonIcon(priority_.GetItemIcon(entry));
  importance_ = entry == 1 ? ClientMail::Importance::Low : ClientMail::Importance::High;
}

void RequestWriteDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  CloseOnOkOrCancel(*this, event, send_, &cancel_);
}

// A cancelled close is accepted without calling SetMail, and an accepted one stores the input
// first. A request that is neither is refused, so the dialog stays open.
void RequestWriteDialog::PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) {
  *accepted = event.IsCancelled() || (event.IsAccepted() && SetMail());
}

bool RequestWriteDialog::SetMail() {
  mail_.SetBodyText(text_.GetText());
  mail_.SetImportance(importance_);
  mail_.SetType(type_);
  WriteRecipients();
  return true;
}

void RequestWriteDialog::UserItemUpdate(const VX::UserItemUpdateEvent& event) {
  if (event.GetSource() != &photoItem_) return;
  DrawUserPhoto(event, photoItem_, photo_);
}

void RequestWriteDialog::ItemToolTipRequested(const VX::ItemHelpEvent& event, QN::UniString* toolTip) {
  if (event.GetSource() != &addressees_) return;
  // An empty text and the text for all users are given unwrapped; a list of names is wrapped to
  // the width of the addressees item.
  if (addresseeText_.IsEmpty() || addresseeText_ == GetLibResIndString(kFormStrings, kAllUsers)) {
    *toolTip = addresseeText_;
  } else {
    *toolTip = Inner::WrapTextForToolTip(addresseeText_, addressees_.GetWidth());
  }
}

void RequestWriteDialog::SplitterDragged(const VX::SplitterDragEvent& event) {
  const int d = event.GetPosition() - splitter_.GetRect().GetTop();
  // A drag that would break a minimum is refused whole, not shortened. With addressees 40 high and
  // text 100 high, d = 30 leaves the text at 70 and passes, d = 31 is refused, and so is d = -13,
  // which would leave the addressees 27.
  if (d == 0 || addressees_.GetHeight() + d < kMinimumAddresseesHeight || text_.GetHeight() - d < kMinimumTextHeight) {
    return;
  }
  BeginMoveResizeItems();
  splitter_.Move(0, d);
  addressees_.Resize(0, d);
  // The text moves down by d and loses d in height, so its lower edge stays in place.
  text_.MoveAndResize(0, d, 0, -d);
  EndMoveResizeItems();
}

void RequestWriteDialog::PanelResized(const VX::PanelResizeEvent& event) {
  const int dx = event.GetHorizontalChange();
  const int dy = event.GetVerticalChange();
  // One bracket around the table and the text's own rule, so that the dialog is shown anew once.
  BeginMoveResizeItems();
  ApplyResizeTable(*this, event,
                   {{send_, Follow::MoveX | Follow::MoveY},
                    {cancel_, Follow::MoveY},
                    {priority_, Follow::MoveX},
                    {separator_, Follow::MoveY | Follow::GrowX},
                    {addressees_, Follow::GrowX},
                    {splitter_, Follow::GrowX}});
  // text_ is not in the table, so its height is still the old one here. With a height of 100 and
  // dy = -40 the shortfall is 70 - 60 = 10: the text moves up 10 and shrinks by 30, and the
  // addressees shrink by 10, together the 40 lost. With dy = -20 the shortfall is -10 and the text
  // alone shrinks.
  const int shortfall = kMinimumTextHeight - (text_.GetHeight() + dy);
  if (shortfall > 0) {
    // The text keeps its least height; the addressees give up the rest.
    text_.MoveAndResize(0, -shortfall, dx, kMinimumTextHeight - text_.GetHeight());
    addressees_.Resize(0, -shortfall);
    splitter_.Move(0, -shortfall);
  } else {
    text_.Resize(dx, dy);
  }
  EndMoveResizeItems();
}

}  // namespace OVC
