/*
 * Edits one user record in place. Login, password, names, photo, status and default role go into
 * the record as they change, administrator memberships go through the manager at the click, and
 * the e-mail, custom properties and colour wait for an accepted close. PanelOpened fills the
 * controls from the record and the manager in an order that later steps rely on. Validate reads
 * the login and the names from the record, not the controls, so the handlers must keep both in
 * step. A cancelled dialog does not put back what was already written to the record.
 */
#include "UserInterface/UserSettingsDialog.hpp"

#include <algorithm>
#include <cmath>

#include <FTM/FileTypeManager.hpp>
#include <IO/Errors.hpp>
#include <IO/File.hpp>
#include <Orvane/Server/Management/PasswordGenerator.hpp>
#include <Orvane/Server/Management/Photo.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Ref.hpp>
#include <RodEruziri/SupportedFileTypes.hpp>
#include <RodEruziri/UserItemUpdateNativeContext.hpp>
#include <VX/Alerts.hpp>
#include <VX/FileDialog.hpp>
#include <VX/Icon.hpp>
#include <VX/SystemDialogs.hpp>

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"
#include "Messaging/ProjectMembers.hpp"
#include "Messaging/UserUtils.hpp"
#include "ProjectAccess/ProjectURLs.hpp"
#include "UserInterface/DefaultColor.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

using Orvane::Server::Management::Photo;

constexpr int16_t kDialogTexts = 32104;
constexpr int16_t kTextCreate = 1;
constexpr int16_t kTextColors = 2;
constexpr int16_t kTextNewUserSettings = 3;
constexpr int16_t kTextEnabled = 4;
constexpr int16_t kTextDisabled = 5;
constexpr int16_t kTextKeepAdministrator = 6;
constexpr int16_t kTextDisableOwnAccount = 7;
constexpr int16_t kTextOk = 8;
constexpr int16_t kTextCancel = 9;

constexpr int16_t kSharedTexts = 32100;
constexpr int16_t kTextAlertOk = 24;
// Validate hands these indexes back as failure codes and ShowWarning looks them up again, so 0
// must stay free for "no failure".
constexpr int16_t kNoEmail = 25;
constexpr int16_t kNoLogin = 26;
constexpr int16_t kNoFirstName = 27;
constexpr int16_t kNoLastName = 28;
constexpr int16_t kNoPassword = 29;
constexpr int16_t kPasswordsDiffer = 30;
constexpr int16_t kLoginTaken = 31;
constexpr int16_t kTextGeneratePassword = 39;
constexpr int16_t kInvalidEmail = 40;

constexpr VX::ResourceId kEnabledIcon = 32315;
constexpr VX::ResourceId kDisabledIcon = 32316;
constexpr VX::ResourceId kNoPhotoPicture = 1001;
constexpr int16_t kRoleChangeAlert = 32041;
constexpr short kForceLeaveNow = 3;
constexpr short kWarningCancel = 2;
constexpr short kGenerateEntry = 1;

QN::UniString DialogText(int16_t index) { return OVC::GetLibResIndString(kDialogTexts, index); }

bool ByName(const QN::UniString& first, const QN::UniString& second) {
  // Names that differ in case alone count as equal, so sorting may leave them in either order.
  return first.Compare(second, QN::CaseInsensitive) < 0;
}

// The text without its white-space characters.
QN::UniString FilterChars(const QN::UniString& text) {
  // White space goes wherever it stands, not just at the ends: " ab c" becomes "abc". 0x00A0 is
  // the no-break space, which typing a plain space does not give but pasted text may hold.
  std::u16string cleaned;
  for (char16_t c : text.GetContent()) {
    if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && c != u'\v' && c != u'\f' && c != 0x00A0) {
      cleaned.push_back(c);
    }
  }
  return QN::UniString(cleaned);
}

// The size of a w x h picture scaled down, its proportions kept, to fit within maxWidth x maxHeight; whole
// pixels, cut.
VX::Point FittedSize(unsigned width, unsigned height, int maxWidth, int maxHeight) {
  // The height step works on the result of the width step. For 400 x 300 in 100 x 50 the width
  // gives 100 x 75, then the height gives 66.7 x 50, cut to 66 x 50. A picture that fits already
  // is not enlarged.
  double w = width;
  double h = height;
  if (w > maxWidth) {
    h = h * maxWidth / w;
    w = maxWidth;
  }
  if (h > maxHeight) {
    w = w * maxHeight / h;
    h = maxHeight;
  }
  return VX::Point{static_cast<int>(w), static_cast<int>(h)};
}

// The picture a stored photo shows: its own for the two types the dialog knows, else the library's
// placeholder. A stored photo is decoded as the project's member photos are, within their pixel limit and
// scaled down to the size they are shown at, so that a huge one never takes its full size in memory.
RodEruziri::NativeImage PictureOf(const QN::Ref<Photo, QN::Counter>& photo) {
  using RodEruziri::ImageFormat;
  using RodEruziri::NativeImage;
  if (!photo.IsNull() && photo->GetSize() > 0) {
    const QN::UniString& type = photo->GetType();
    const bool jpeg = type == QN::UniString("image/jpeg");
    if (jpeg || type == QN::UniString("image/png")) {
      NativeImage image = OVC::ProjectMembers::DecodePhoto(photo->GetData().data(), photo->GetSize(),
                                                           jpeg ? ImageFormat::JPEG : ImageFormat::PNG);
      if (!image.IsEmpty()) return image;
    }
  }
  return NativeImage::FromResource(OVC::GetLibResModule(), kNoPhotoPicture, ImageFormat::PNG);
}

// The whole file, or nothing when it cannot be measured or read.
std::vector<uint8_t> ReadWholeFile(const IO::Location& location) {
  IO::File file(location);
  uint64_t length = 0;
  // An empty vector stands for each kind of failure and for an empty file, so the caller tests for
  // emptiness alone.
  if (file.GetStatus() != IO::Error::NoError || file.GetDataLength(length) != IO::Error::NoError) return {};
  // The limit is 64 << 20 = 67108864 bytes; a file of exactly that length still passes. It is
  // checked before the vector is allocated, so a longer file costs no memory.
  if (length == 0 || length > uint64_t{64} << 20 || file.Open(IO::File::ReadOnly) != IO::Error::NoError) return {};
  std::vector<uint8_t> bytes(length);
  uint64_t done = 0;
  const int32_t status = file.Read(bytes.data(), length, &done);
  file.Close();
  // A short read counts as a failure too, and the file is closed before the result is judged, so
  // neither outcome leaves it open.
  if (status != IO::Error::NoError || done != length) return {};
  return bytes;
}

void ShowWarning(int16_t text) {
  VX::WarningAlert(OVC::GetLibResIndString(kSharedTexts, text), QN::UniString(),
                   OVC::GetLibResIndString(kSharedTexts, kTextAlertOk));
}

}  // namespace

UserSettingsDialog::UserSettingsDialog(DialogType dialogType, EditedUserType editedUserType, EditorType editorType,
                                       User* user, Manager* manager)
    : VX::ModalDialog(OVC::GetLibResModule(), kDialogId),
      okButton_(*this, kOkButton),
      cancelButton_(*this, kCancelButton),
      topSeparator_(*this, kTopSeparator),
      loginCaption_(*this, kLoginCaption),
      loginEdit_(*this, kLoginEdit),
      statusPopup_(*this, kStatusPopup),
      passwordCaption_(*this, kPasswordCaption),
      passwordEdit_(*this, kPasswordEdit),
      generateMenu_(*this, kGenerateMenu),
      verifyCaption_(*this, kVerifyCaption),
      verifyEdit_(*this, kVerifyEdit),
      sendPasswordCheck_(*this, kSendPasswordCheck),
      middleSeparator_(*this, kMiddleSeparator),
      pictureItem_(*this, kPicture),
      colorSwatch_(*this, kColorSwatch),
      browseButton_(*this, kBrowseButton),
      firstNameCaption_(*this, kFirstNameCaption),
      firstNameEdit_(*this, kFirstNameEdit),
      lastNameCaption_(*this, kLastNameCaption),
      lastNameEdit_(*this, kLastNameEdit),
      emailCaption_(*this, kEmailCaption),
      emailEdit_(*this, kEmailEdit),
      roleCaption_(*this, kRoleCaption),
      rolePopup_(*this, kRolePopup),
      serverAdministratorCheck_(*this, kServerAdministratorCheck),
      projectAdministratorCheck_(*this, kProjectAdministratorCheck),
      propertyValueEdit_(*this, kPropertyValueEdit),
      propertyList_(*this, kPropertyList),
      actionsCaption_(*this, kActionsCaption),
      actionsList_(*this, kActionsList),
      bottomSeparator_(*this, kBottomSeparator),
      dialogType_(dialogType),
      editedUserType_(editedUserType),
      editorType_(editorType),
      user_(user),
      manager_(manager),
      recentActions_(actionsList_, [this] {
        // Runs when the view asks, not now, so it reads the login name and id the record holds at
        // that time.
        return RecentProjectActionsView::Account{user_->GetLoginName(), user_->GetId()};
      }) {
  AttachAll();
  propertyValueEdit_.Hide();
  if (dialogType_ == NewUserSettings) {
    okButton_.SetText(DialogText(kTextCreate));
    SetTitle(DialogText(kTextNewUserSettings));
  } else {
    loginEdit_.Disable();
  }
  statusPopup_.SetButtonType(1);
  // The entries must be appended in this order: FillFields and StatusChanged address them as
  // kEnabledEntry and kDisabledEntry.
  statusPopup_.AppendItem(DialogText(kTextEnabled), VX::Icon(kEnabledIcon, OVC::GetLibResModule()));
  statusPopup_.AppendItem(DialogText(kTextDisabled), VX::Icon(kDisabledIcon, OVC::GetLibResModule()));
  generateMenu_.SetButtonType(3);
  generateMenu_.AppendItem(OVC::GetLibResIndString(kSharedTexts, kTextGeneratePassword));
  // PanelIdle depends on these events to drive recentActions_.
  EnableIdleEvent(/*sendToChildren=*/false);
  // Without a manager from the caller the dialog takes its own session. manager_ is a bare pointer
  // into it, so session_ has to be held as long as the dialog uses the manager.
  if (manager_ == nullptr) {
    session_ = Core::ServerConnectionManager::GetInstance().GetUserManager();
    manager_ = session_.Get();
  }
}

UserSettingsDialog::~UserSettingsDialog() { DetachAll(); }

void UserSettingsDialog::AttachAll() {
  Attach(static_cast<VX::PanelObserver&>(*this));
  for (VX::Button* button : {&okButton_, &cancelButton_}) button->Attach(*this);
  browseButton_.Attach(*this);
  for (VX::TextEdit* edit : {&loginEdit_, &firstNameEdit_, &lastNameEdit_, &emailEdit_, &propertyValueEdit_}) {
    edit->Attach(*this);
  }
  for (VX::PasswordEdit* edit : {&passwordEdit_, &verifyEdit_}) edit->Attach(*this);
  statusPopup_.Attach(*this);
  generateMenu_.Attach(*this);
  for (VX::CheckBox* box : {&sendPasswordCheck_, &serverAdministratorCheck_, &projectAdministratorCheck_}) {
    box->Attach(*this);
  }
  for (VX::UserItem* item : {&pictureItem_, &colorSwatch_}) item->Attach(*this);
  rolePopup_.Attach(*this);
  propertyList_.Attach(*this);
}

// Has to mirror AttachAll item by item: a control added to one list belongs in the other, because
// the destructor relies on this call to undo the attachments.
void UserSettingsDialog::DetachAll() {
  Detach(static_cast<VX::PanelObserver&>(*this));
  for (VX::Button* button : {&okButton_, &cancelButton_}) button->Detach(*this);
  browseButton_.Detach(*this);
  for (VX::TextEdit* edit : {&loginEdit_, &firstNameEdit_, &lastNameEdit_, &emailEdit_, &propertyValueEdit_}) {
    edit->Detach(*this);
  }
  for (VX::PasswordEdit* edit : {&passwordEdit_, &verifyEdit_}) edit->Detach(*this);
  statusPopup_.Detach(*this);
  generateMenu_.Detach(*this);
  for (VX::CheckBox* box : {&sendPasswordCheck_, &serverAdministratorCheck_, &projectAdministratorCheck_}) {
    box->Detach(*this);
  }
  for (VX::UserItem* item : {&pictureItem_, &colorSwatch_}) item->Detach(*this);
  rolePopup_.Detach(*this);
  propertyList_.Detach(*this);
}

// --- Opening ------------------------------------------------------------------------------------------------

void UserSettingsDialog::PanelOpened(const VX::PanelOpenEvent&) {
  FillFields();
  // Two units taller than the edit, which HandleListBoxSelChange lays over a row's value cell.
  propertyList_.SetItemHeight(static_cast<short>(propertyValueEdit_.GetHeight() + 2));
  propertyList_.SetTabFieldCount(2);
  const int toEmail = emailEdit_.GetRect().GetLeft() - propertyList_.GetRect().GetLeft();
  // Puts the column split in line with the left edge of the e-mail edit. With a list 400 wide and
  // the edit 160 from its left, the ratio is 2.5, and LayoutTabfields divides the current width by
  // it, so the split scales as the dialog grows.
  if (toEmail > 0) splitRatio_ = static_cast<double>(propertyList_.GetItemWidth()) / toEmail;
  LayoutTabfields();
  FillAdministratorBoxes();
  FillProperties();
  FillRoles();
  // Must come before the picture area is recorded, because it may move the picture item up.
  RestrictForNonAdministrator();
  // The area is the item's full size before ChoosePicture shrinks the item to the picture; later
  // pictures are fitted to this area, not to the shrunken item.
  pictureAreaWidth_ = pictureItem_.GetWidth();
  pictureAreaHeight_ = pictureItem_.GetHeight();
  pictureAreaOrigin_ = pictureItem_.GetPosition();
  ChoosePicture();
  recentActions_.ShowColumns();
  if (dialogType_ == NewUserSettings) {
    HideActionsForNewAccount();
  } else {
    recentActions_.Start();
  }
  color_ = OVC::Utilities::ColorFromRGB(user_->GetColor());
}

void UserSettingsDialog::FillFields() {
  loginEdit_.SetText(user_->GetLoginName());
  statusPopup_.SelectItem(user_->IsEnabled() ? kEnabledEntry : kDisabledEntry);
  // The server never hands out a stored password: the fields of an existing account start empty, meaning
  // "unchanged", and the record's password with them.
  if (dialogType_ == UserSettings) user_->SetPassword(QN::UniString());
  passwordEdit_.SetText(user_->GetPassword());
  verifyEdit_.SetText(user_->GetPassword());
  firstNameEdit_.SetText(user_->GetFirstName());
  lastNameEdit_.SetText(user_->GetLastName());
  emailEdit_.SetText(user_->GetEmail());
}

void UserSettingsDialog::FillAdministratorBoxes() {
  serverAdministratorCheck_.SetState(manager_->IsServerAdministrator(*user_));
  projectAdministratorCheck_.SetState(manager_->IsProjectAdministrator(*user_));
}

void UserSettingsDialog::FillProperties() {
  try {
    PropertyDefinitions definitions;
    if (!manager_->GetCustomPropertyDefinitions(definitions)) return;
    std::sort(definitions.begin(), definitions.end(),
              [](const auto& first, const auto& second) { return ByName(first.GetName(), second.GetName()); });
    FillPropertyList(definitions);
    // Set only after the whole list is in place. A failed read or an exception leaves it false,
    // and StoreProperties then does not touch the record.
    propertyListFilled_ = true;
  } catch (const QN::QNException&) {
    // The dialog opens with what was filled so far.
  }
}

void UserSettingsDialog::FillRoles() {
  try {
    const QN::UniString defaultRoleId = dialogType_ == UserSettings && !user_->GetDefaultRole().IsNull()
                                            ? user_->GetDefaultRole()->GetId()
                                            : QN::UniString();
    Manager::List<Role> roles;
    if (!manager_->GetRoles(roles)) return;
    std::sort(roles.begin(), roles.end(),
              [](const Role& first, const Role& second) { return ByName(first.GetName(), second.GetName()); });
    for (const Role& role : roles) {
      // Skipped in the popup and in roles_ alike, so that entry n stays roles_[n - 1], which
      // PopUpChanged relies on.
      if (role.IsExcluded()) continue;
      const short entry = rolePopup_.AppendItem(role.GetName());
      roles_.push_back(role);
      if (!defaultRoleId.IsEmpty() && role.GetId() == defaultRoleId) rolePopup_.SelectItem(entry);
    }
    if (dialogType_ == NewUserSettings && !roles_.empty()) {
      rolePopup_.SelectItem(1);
      // Written to the record as well, so an account created without touching the popup gets the
      // role it shows, the first in name order.
      user_->SetDefaultRole(QN::MakeRef<Role>(roles_.front()));
    }
  } catch (const QN::QNException&) {
    // The dialog opens with what was filled so far.
  }
}

void UserSettingsDialog::RestrictForNonAdministrator() {
  if (IsAdministratorEditor()) return;
  if (editedUserType_ == OtherAccount) {
    VX::Item* accountItems[] = {&topSeparator_, &loginCaption_, &loginEdit_,     &statusPopup_, &passwordCaption_,
                                &passwordEdit_, &generateMenu_, &verifyCaption_, &verifyEdit_,  &sendPasswordCheck_};
    for (VX::Item* item : accountItems) item->Hide();
    // The hidden block reaches from one separator to the other. With tops at 40 and 160 the items
    // below move up 120 and the property list grows by 120, which keeps its lower edge in place.
    const int distance = middleSeparator_.GetRect().GetTop() - topSeparator_.GetRect().GetTop();
    VX::Item* movedItems[] = {&middleSeparator_,
                              &pictureItem_,
                              &colorSwatch_,
                              &browseButton_,
                              &firstNameCaption_,
                              &firstNameEdit_,
                              &lastNameCaption_,
                              &lastNameEdit_,
                              &emailCaption_,
                              &emailEdit_,
                              &roleCaption_,
                              &rolePopup_,
                              &serverAdministratorCheck_,
                              &projectAdministratorCheck_};
    BeginMoveResizeItems();
    for (VX::Item* item : movedItems) item->Move(0, -distance);
    propertyList_.MoveAndResize(0, -distance, 0, distance);
    EndMoveResizeItems();
    for (VX::Item* item :
         std::initializer_list<VX::Item*>{&browseButton_, &firstNameEdit_, &lastNameEdit_, &emailEdit_}) {
      item->Disable();
    }
  }
  // These stay closed to a non-administrator whichever account is edited.
  for (VX::Item* item : std::initializer_list<VX::Item*>{&statusPopup_, &colorSwatch_, &rolePopup_,
                                                         &serverAdministratorCheck_, &projectAdministratorCheck_}) {
    item->Disable();
  }
}

void UserSettingsDialog::HideActionsForNewAccount() {
  const int height = actionsCaption_.GetHeight() + actionsList_.GetHeight();
  actionsCaption_.Hide();
  actionsList_.Hide();
  // The list gains the height before the panel loses it, since PanelResized takes the panel's loss
  // out of the list as well.
  propertyList_.Resize(0, height);
  Resize(0, -height);
}

void UserSettingsDialog::ChoosePicture() {
  picture_ = PictureOf(user_->GetPhoto());
  // Clamped first: a negative size cast to unsigned would turn into a huge one.
  SetSizeOfPictureItem(static_cast<unsigned>(std::max(picture_.GetWidth(), 0)),
                       static_cast<unsigned>(std::max(picture_.GetHeight(), 0)));
}

void UserSettingsDialog::SetSizeOfPictureItem(unsigned width, unsigned height) {
  const VX::Point size = FittedSize(width, height, pictureAreaWidth_, pictureAreaHeight_);
  // Centres the item in the recorded area. With an area of 100 x 100 at (10, 10) and a fitted size
  // of 100 x 50, the item starts at (10, 35) and the swatch at y = 35 + 50 + 1 = 86.
  const int left = pictureAreaOrigin_.x + (pictureAreaWidth_ - size.x) / 2;
  const int top = pictureAreaOrigin_.y + (pictureAreaHeight_ - size.y) / 2;
  BeginMoveResizeItems();
  pictureItem_.SetRect(VX::Rect::FromSize(left, top, size.x, size.y));
  colorSwatch_.SetRect(VX::Rect::FromSize(left, top + size.y + 1, size.x, colorSwatch_.GetHeight()));
  EndMoveResizeItems();
  pictureItem_.Redraw();
  colorSwatch_.Redraw();
}

// --- Custom properties --------------------------------------------------------------------------------------

void UserSettingsDialog::FillPropertyList(const PropertyDefinitions& definitions) {
  // Names, values and list rows grow together: row r belongs to index r - 1 in both vectors, and
  // the later handlers count on it.
  for (const auto& definition : definitions) {
    const QN::UniString& name = definition.GetName();
    QN::UniString value;
    if (dialogType_ == UserSettings) user_->GetCustomProperties().Get(name, &value);
    const short row = propertyList_.AppendItem();
    propertyList_.SetTabItemText(row, 1, name);
    propertyList_.SetTabItemText(row, 2, value);
    propertyNames_.push_back(name);
    propertyValues_.push_back(value);
  }
  if (propertyList_.GetItemCount() > 0) propertyList_.SelectItem(1);
  propertyList_.Redraw();
  // Called directly so that the edit covers the first row's value from the start.
  HandleListBoxSelChange();
}

void UserSettingsDialog::HandleListBoxSelChange() {
  if (!CanEditOthers()) return;
  const short row = propertyList_.GetSelectedItem();
  if (row < 1 || static_cast<size_t>(row) > propertyValues_.size()) {
    propertyValueEdit_.Hide();
    return;
  }
  propertyValueEdit_.SetText(propertyValues_[static_cast<size_t>(row - 1)]);
  const VX::Rect list = propertyList_.GetRect();
  const int begin = propertyList_.GetTabFieldBeginPosition(2);
  const int end = propertyList_.GetTabFieldEndPosition(2);
  // Row 4 with one row scrolled away and a height of 22 lies (4 - 1 - 1) * 22 = 44 below the
  // list's top.
  const int top = list.GetTop() + (row - 1 - propertyList_.GetScrollPosition()) * propertyList_.GetItemHeight();
  propertyValueEdit_.SetRect(
      VX::Rect::FromSize(list.GetLeft() + begin, top, end - begin - 2, propertyValueEdit_.GetHeight()));
  propertyValueEdit_.Show();
}

void UserSettingsDialog::StorePropertyValue() {
  const short row = propertyList_.GetSelectedItem();
  if (row < 1 || static_cast<size_t>(row) > propertyValues_.size()) return;
  const QN::UniString value = propertyValueEdit_.GetText();
  // propertyValues_ is what StoreProperties writes later; the cell text is there for the eye.
  propertyValues_[static_cast<size_t>(row - 1)] = value;
  propertyList_.SetTabItemText(row, 2, value);
}

// Without the whole list the dialog does not know the user's values: an empty or partial table would wipe
// them from the server once the caller stores the record.
void UserSettingsDialog::StoreProperties() {
  if (!propertyListFilled_) return;
  QN::HashTable<QN::UniString, QN::UniString> properties;
  for (size_t i = 0; i < propertyNames_.size(); ++i) {
    // A cleared value is left out, so clearing the edit removes the property from the record's
    // table.
    if (!propertyValues_[i].IsEmpty()) properties.Put(propertyNames_[i], propertyValues_[i]);
  }
  user_->SetCustomProperties(properties);
}

void UserSettingsDialog::LayoutTabfields() {
  const short width = propertyList_.GetItemWidth();
  // A width of 500 at a ratio of 2.5 splits at 200. Without a positive ratio, as when PanelOpened
  // found the e-mail edit no further right than the list, it splits in the middle.
  const short split = static_cast<short>(splitRatio_ > 0 ? width / splitRatio_ : width / 2);
  propertyList_.SetTabFieldProperties(1, 0, split, 0, 0);
  propertyList_.SetTabFieldProperties(2, split, width, 0, 0);
  propertyValueEdit_.SetSize(width - split - 2, propertyValueEdit_.GetHeight());
  recentActions_.Layout();
}

// --- Editing ------------------------------------------------------------------------------------------------

void UserSettingsDialog::ItemCharEntered(const VX::ItemCharEnterEvent& event, bool* denyChar) {
  VX::Item* source = event.GetSource();
  const bool noSpaces = source == &loginEdit_ || source == &passwordEdit_ || source == &verifyEdit_;
  // Stops the typed space; other white space, such as pasted, is taken out afterwards by
  // StoreCleanedText.
  if (noSpaces && event.GetCharCode() == u' ') *denyChar = true;
}

void UserSettingsDialog::TextEditChanged(const VX::TextEditChangeEvent& event) {
  // The e-mail edit is attached too but has no branch: Validate reads it from the control when the
  // dialog closes.
  VX::Item* source = event.GetSource();
  if (source == &loginEdit_) {
    // Cleaned first, so the record takes the text that stays in the edit.
    StoreCleanedText(loginEdit_);
    user_->SetLoginName(loginEdit_.GetText());
  } else if (source == &passwordEdit_ || source == &verifyEdit_) {
    VX::TextEdit& edit = source == &passwordEdit_ ? static_cast<VX::TextEdit&>(passwordEdit_) : verifyEdit_;
    StoreCleanedText(edit);
    // Whichever field was changed last sets the record's password. Typing "abc" in one and then
    // "abd" in the other leaves "abd" there, and CheckPasswords refuses the close until both
    // match.
    user_->SetPassword(edit.GetText());
  } else if (source == &firstNameEdit_) {
    user_->SetFirstName(firstNameEdit_.GetText());
  } else if (source == &lastNameEdit_) {
    user_->SetLastName(lastNameEdit_.GetText());
  } else if (source == &propertyValueEdit_) {
    StorePropertyValue();
  }
}

void UserSettingsDialog::StoreCleanedText(VX::TextEdit& edit) {
  const QN::UniString text = edit.GetText();
  const QN::UniString cleaned = FilterChars(text);
  // Written back only when something was removed, so text that is already clean is left alone and
  // a notice caused by the write ends here.
  if (cleaned != text) edit.SetText(cleaned);
}

void UserSettingsDialog::UserControlChanged(const VX::UserControlChangeEvent& event) {
  if (event.GetSource() == &statusPopup_) {
    StatusChanged();
  } else if (event.GetSource() == &generateMenu_ && event.GetValue() == kGenerateEntry) {
    GeneratePassword();
  }
}

void UserSettingsDialog::StatusChanged() {
  if (!IsAdministratorEditor()) return;
  bool enabled = statusPopup_.GetSelectedItem() == kEnabledEntry;
  // Cancel turns the popup back to the enabled entry, so that the popup and the record agree.
  if (!enabled && editedUserType_ == OwnAccount &&
      VX::WarningAlert(DialogText(kTextDisableOwnAccount), QN::UniString(), DialogText(kTextOk),
                       DialogText(kTextCancel)) == kWarningCancel) {
    enabled = true;
    statusPopup_.SelectItem(kEnabledEntry);
  }
  user_->SetEnabled(enabled);
}

void UserSettingsDialog::GeneratePassword() {
  const QN::UniString password = Orvane::Server::Management::PasswordGenerator::NewPassword();
  passwordEdit_.SetText(password);
  verifyEdit_.SetText(password);
  user_->SetPassword(password);
  // The flag and the box are set together so that they agree whether or not Check sends a notice.
  sendPasswordByEmail_ = true;
  sendPasswordCheck_.Check();
}

void UserSettingsDialog::CheckItemChanged(const VX::CheckItemChangeEvent& event) {
  VX::Item* source = event.GetSource();
  if (source == &sendPasswordCheck_) {
    sendPasswordByEmail_ = sendPasswordCheck_.IsChecked();
  } else if (source == &serverAdministratorCheck_) {
    ServerAdministratorChanged();
  } else if (source == &projectAdministratorCheck_) {
    ProjectAdministratorChanged();
  }
}

bool UserSettingsDialog::ConfirmOwnAccountWarning(int16_t text) {
  return VX::WarningAlert(DialogText(text), QN::UniString(), DialogText(kTextOk), DialogText(kTextCancel)) !=
         kWarningCancel;
}

// The boxes show the record's memberships. A change the manager could not make leaves the record as it was
// (the manager has told the user why), so a box takes the new state only when its change was made; the
// clicked box goes back to its state before the click until then.
void UserSettingsDialog::ServerAdministratorChanged() {
  if (!IsAdministratorEditor()) {
    serverAdministratorCheck_.SetState(manager_->IsServerAdministrator(*user_));
    return;
  }
  bool wanted = serverAdministratorCheck_.IsChecked();
  serverAdministratorCheck_.SetState(!wanted);
  // Declining the warning goes on as a request to stay: wanted becomes true, and the code below
  // asks for the memberships again and ticks the box.
  if (!wanted && editedUserType_ == OwnAccount && !ConfirmOwnAccountWarning(kTextKeepAdministrator)) wanted = true;
  if (wanted) {
    if (manager_->AddToServerAdministrators(*user_)) serverAdministratorCheck_.Check();
    // A server administrator is made project administrator too, while giving up the server role
    // leaves the project role alone.
    if (manager_->AddToProjectAdministrators(*user_)) projectAdministratorCheck_.Check();
  } else if (manager_->RemoveFromServerAdministrators(*user_)) {
    serverAdministratorCheck_.Uncheck();
  }
}

void UserSettingsDialog::ProjectAdministratorChanged() {
  if (!IsAdministratorEditor()) {
    projectAdministratorCheck_.SetState(manager_->IsProjectAdministrator(*user_));
    return;
  }
  bool wanted = projectAdministratorCheck_.IsChecked();
  projectAdministratorCheck_.SetState(!wanted);
  // The warning is asked just when the user would also lose their server administrator membership,
  // which goes with the project one below.
  if (!wanted && editedUserType_ == OwnAccount && manager_->IsServerAdministrator(*user_) &&
      !ConfirmOwnAccountWarning(kTextKeepAdministrator)) {
    wanted = true;
  }
  if (wanted) {
    if (manager_->AddToProjectAdministrators(*user_)) projectAdministratorCheck_.Check();
  } else {
    if (manager_->RemoveFromProjectAdministrators(*user_)) projectAdministratorCheck_.Uncheck();
    // The counterpart of ServerAdministratorChanged: leaving the project administrators means
    // leaving the server administrators as well. The two removals are tried separately, so each
    // box shows its own result.
    if (manager_->RemoveFromServerAdministrators(*user_)) serverAdministratorCheck_.Uncheck();
  }
}

void UserSettingsDialog::PopUpChanged(const VX::PopUpChangeEvent& event) {
  if (event.GetSource() != &rolePopup_) return;
  const short entry = rolePopup_.GetSelectedItem();
  if (entry < 1 || static_cast<size_t>(entry) > roles_.size()) return;
  user_->SetDefaultRole(QN::MakeRef<Role>(roles_[static_cast<size_t>(entry - 1)]));
  // Set by any choice, the same role included; ApplyRoleChangeNow asks it at the close.
  defaultRoleChanged_ = true;
}

void UserSettingsDialog::ListBoxSelectionChanged(const VX::ListBoxSelectionEvent& event) {
  if (event.GetSource() == &propertyList_) HandleListBoxSelChange();
}

// --- Colour and picture -------------------------------------------------------------------------------------

void UserSettingsDialog::UserItemClicked(const VX::UserItemClickEvent& event) {
  if (event.GetSource() == &colorSwatch_) ChooseColor();
}

void UserSettingsDialog::ChooseColor() {
  Gfx::Color chosen;
  if (!VX::GetColor(DialogText(kTextColors), color_, &chosen)) return;
  // Kept in color_ alone; PanelClosed puts it in the record, and only after an accepted close.
  color_ = chosen;
  colorSwatch_.Redraw();
}

void UserSettingsDialog::UserItemUpdate(const VX::UserItemUpdateEvent& event) {
  RodEruziri::UserItemUpdateNativeContext context(event);
  if (event.GetSource() == &colorSwatch_) {
    context.SetForeColor(color_);
    context.FillRect(VX::Rect::FromSize(0, 0, colorSwatch_.GetWidth(), colorSwatch_.GetHeight()));
  } else if (event.GetSource() == &pictureItem_ && !picture_.IsEmpty()) {
    RodEruziri::ImagePlacement placement;
    // The item has the fitted size, so a picture 400 wide in an item 100 wide is drawn at 0.25. An
    // empty picture is not drawn, so its width is not divided by.
    placement.scaleX = static_cast<float>(pictureItem_.GetWidth()) / static_cast<float>(picture_.GetWidth());
    placement.scaleY = static_cast<float>(pictureItem_.GetHeight()) / static_cast<float>(picture_.GetHeight());
    context.DrawImage(picture_, placement);
  }
}

void UserSettingsDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  if (OVC::CloseOnOkOrCancel(*this, event, okButton_, &cancelButton_)) return;
  if (event.GetSource() == &browseButton_) BrowsePicture();
}

void UserSettingsDialog::BrowsePicture() {
  FTM::FileTypeManager types("OVServerUserPage");
  VXPaintexFillWithSupportedFileTypes(types);
  VX::FileDialog dialog(VX::FileDialog::OpenFile);
  for (const FTM::FileType& type : types.GetTypesIn(types.FindGroup(QN::UniString(kVXPaintexMimeGroup)))) {
    dialog.AddFilter(VX::FileDialog::Filter{type.GetDescription(), {type.GetExtension()}});
  }
  if (!dialog.Invoke() || dialog.GetSelectedFileCount() < 1) return;
  try {
    const std::vector<uint8_t> bytes = ReadWholeFile(dialog.GetSelectedFile(0));
    if (!bytes.empty()) ShowPhoto(bytes);
  } catch (const QN::QNException&) {
    // The previous picture and photo stay.
  }
}

// Makes the chosen picture the user's photo: scaled to the picture item's fitted size and stored as JPEG.
// Anything that fails leaves the previous picture, photo and item size.
void UserSettingsDialog::ShowPhoto(const std::vector<uint8_t>& bytes) {
  using RodEruziri::ImageFormat;
  using RodEruziri::NativeImage;
  const NativeImage decoded = NativeImage::Decode(bytes, ImageFormat::JPEG);
  if (decoded.IsEmpty()) return;
  const VX::Point size = FittedSize(static_cast<unsigned>(decoded.GetWidth()),
                                    static_cast<unsigned>(decoded.GetHeight()), pictureAreaWidth_, pictureAreaHeight_);
  NativeImage resized = NativeImage::Create(size.x, size.y);
  RodEruziri::ImagePlacement placement;
  // The scales come from the cut size, so they may differ a little: 300 x 200 in 100 x 100 is cut
  // to 100 x 66, with scales 0.333 and 0.33, which fill the new image to its edges.
  placement.scaleX = static_cast<float>(size.x) / static_cast<float>(decoded.GetWidth());
  placement.scaleY = static_cast<float>(size.y) / static_cast<float>(decoded.GetHeight());
  resized.DrawImage(decoded, placement);
  const std::vector<uint8_t> encoded = resized.Encode(ImageFormat::JPEG);
  if (encoded.empty()) return;
  // Shows the encoded bytes rather than the resized image, so the user sees what is stored.
  NativeImage shown = NativeImage::Decode(encoded, ImageFormat::JPEG);
  if (shown.IsEmpty()) return;
  // The first change to the dialog or the record; the steps that can give an empty result lie
  // before it.
  user_->SetPhoto(QN::MakeRef<Photo>(QN::UniString("JPEG"), std::string(encoded.begin(), encoded.end())));
  picture_ = std::move(shown);
  SetSizeOfPictureItem(static_cast<unsigned>(picture_.GetWidth()), static_cast<unsigned>(picture_.GetHeight()));
}

// --- Resizing -----------------------------------------------------------------------------------------------

void UserSettingsDialog::PanelResized(const VX::PanelResizeEvent& event) {
  using OVC::Follow;
  OVC::ApplyResizeTable(*this, event,
                        {{okButton_, Follow::MoveX | Follow::MoveY},
                         {cancelButton_, Follow::MoveX | Follow::MoveY},
                         {topSeparator_, Follow::GrowX},
                         {loginEdit_, Follow::GrowX},
                         {statusPopup_, Follow::MoveX},
                         {passwordEdit_, Follow::GrowX},
                         {generateMenu_, Follow::MoveX},
                         {verifyEdit_, Follow::GrowX},
                         {sendPasswordCheck_, Follow::GrowX},
                         {middleSeparator_, Follow::GrowX},
                         {firstNameEdit_, Follow::GrowX},
                         {lastNameEdit_, Follow::GrowX},
                         {emailEdit_, Follow::GrowX},
                         {rolePopup_, Follow::GrowX},
                         {serverAdministratorCheck_, Follow::GrowX},
                         {projectAdministratorCheck_, Follow::GrowX},
                         {propertyValueEdit_, Follow::GrowX},
                         {propertyList_, Follow::GrowX | Follow::GrowY},
                         {actionsCaption_, Follow::MoveY},
                         {actionsList_, Follow::MoveY | Follow::GrowX},
                         {bottomSeparator_, Follow::MoveY | Follow::GrowX}});
  // These two come after the table has run: the split needs the list's new width, and the edit's
  // rectangle needs the new split.
  LayoutTabfields();
  HandleListBoxSelChange();
}

// --- Closing ------------------------------------------------------------------------------------------------

void UserSettingsDialog::PanelResizeEntered(const VX::PanelResizeEvent&) { recentActions_.RecordColumnShares(); }

void UserSettingsDialog::PanelIdle(const VX::PanelIdleEvent&) { recentActions_.Idle(); }

void UserSettingsDialog::PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) {
  recentActions_.Stop();
  if (!event.IsAccepted()) return;
  bool lostConnection = false;
  const int16_t failure = Validate(&lostConnection);
  // Tested before the failure code, because Validate returns 0 for a lost connection. The accepted
  // close is refused and a cancel posted in its place, so the dialog ends without an OK.
  if (lostConnection) {
    *accepted = false;
    PostCloseRequest(VX::kCancel);
    return;
  }
  if (failure != 0) {
    ShowWarning(failure);
    if (failure == kInvalidEmail) emailEdit_.SetFocus();
    *accepted = false;
    return;
  }
  // Reached once everything has passed, so a refused close does not ask about forcing the user
  // out.
  ApplyRoleChangeNow();
}

int16_t UserSettingsDialog::Validate(bool* lostConnection) {
  // The first failure wins, in this order. The login lookup comes after the checks for missing
  // entries, so the server is asked only when those pass.
  if (user_->GetLoginName().IsEmpty()) return kNoLogin;
  if (user_->GetFirstName().IsEmpty()) return kNoFirstName;
  if (user_->GetLastName().IsEmpty()) return kNoLastName;
  if (const int16_t passwords = CheckPasswords(); passwords != 0) return passwords;
  const QN::UniString email = emailEdit_.GetText();
  if (email.IsEmpty()) return kNoEmail;
  if (const int16_t login = CheckLoginIsFree(lostConnection); login != 0 || *lostConnection) return login;
  if (!OVC::IsValidEmailAddress(email)) return kInvalidEmail;
  // The record gets the e-mail last, after the checks have passed, so a refused close leaves the
  // old address in it.
  user_->SetEmail(email);
  return 0;
}

// A new account needs a password; an existing one keeps its stored password while both fields stay empty.
int16_t UserSettingsDialog::CheckPasswords() const {
  const QN::UniString typed = passwordEdit_.GetText();
  const QN::UniString again = verifyEdit_.GetText();
  if (dialogType_ == UserSettings && typed.IsEmpty() && again.IsEmpty()) return 0;
  // Looks at the record, which holds the text of the field changed last. A new account with both
  // fields empty ends here.
  if (user_->GetPassword().IsEmpty()) return kNoPassword;
  if (typed != again) return kPasswordsDiffer;
  return 0;
}

int16_t UserSettingsDialog::CheckLoginIsFree(bool* lostConnection) {
  try {
    User found;
    if (manager_->FindUserByLoginName(user_->GetLoginName(), found)) {
      // A hit with the record's own id is the edited account itself and counts as free.
      return found.GetId() != user_->GetId() ? kLoginTaken : 0;
    }
    *lostConnection = !manager_->IsConnected();
    // No user found: the login is free, unless the flag above says that the connection is gone.
    return 0;
  } catch (const QN::QNException&) {
    // A lookup that failed cannot show the login to be free, so the close is refused.
    return kLoginTaken;
  }
}

void UserSettingsDialog::ApplyRoleChangeNow() {
  if (!defaultRoleChanged_ || dialogType_ != UserSettings) return;
  UserUtils& utils = UserUtils::Instance();
  // A user who is not online need not be forced out, so no question is asked.
  if (!utils.IsUserOnline(user_->GetId())) return;
  if (OVC::LibResAlert(kRoleChangeAlert) == kForceLeaveNow) utils.ForceUserLogout(user_->GetLoginName());
}

void UserSettingsDialog::PanelClosed(const VX::PanelCloseEvent&) {
  // Properties and colour reach the record here alone, so a cancel drops them.
  if (GetResponse() == VX::kAccept) {
    StoreProperties();
    user_->SetColor(OVC::Utilities::RGBFromColor(color_));
  }
  // Joined after either answer, to finish what Stop began at the close request.
  recentActions_.Join();
}

}  // namespace Orvane::Server::ManagementTool::GUI
