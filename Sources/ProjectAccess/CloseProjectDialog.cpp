/*
 * Asks what to do with the changes when a project is closed and records the answer as a Result.
 * The situation given at construction decides the texts, the default action of the close button
 * and the alternatives in the popup beside it. The event handlers translate a click or a popup
 * choice into a Result, and CloseWith stores it and requests the close. Texts and actions are
 * chosen in separate methods from the same conditions, so they must be changed together.
 */
#include "ProjectAccess/CloseProjectDialog.hpp"

#include <VX/Events.hpp>
#include <VX/Geometry.hpp>

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"
#include "ProjectAccess/DiscardCacheWarning.hpp"

namespace OVC {

namespace {

constexpr int16_t kTexts = 31033;
// Positions in the string list kTexts; a changed order there needs the same change here.
enum Text : int16_t {
  kTitleOnline = 1,
  kTitleOffline = 2,
  kSendAndSave = 3,
  kSave = 4,
  kAskSend = 5,
  kAskSave = 6,
  kSaveWithoutSend = 7,
  kSendSaveReleaseAll = 8,
  kSendSaveWithoutRelease = 9,
  kAskSendAndReleaseAll = 10,
};
constexpr int16_t kDiscardAlert = 32040;
constexpr int16_t kDiscardAnyway = 3;
constexpr short kArrowOnly = 3;

QN::UniString Text(Text index) { return GetLibResIndString(kTexts, index); }

}  // namespace

CloseProjectDialog::CloseProjectDialog(const Situation& situation, const QN::UniString& projectName)
    : VX::ModalDialog(GetLibResModule(), kDialogId),
      closeButton_(*this, kCloseButton),
      cancelButton_(*this, kCancelButton),
      discardButton_(*this, kDiscardButton),
      messageText_(*this, kMessageText),
      sendChoices_(*this, kSendChoicesPopup),
      situation_(situation),
      projectName_(projectName) {
  // The cast picks one of the several observer interfaces the dialog implements. The destructor
  // undoes each attachment made here.
  Attach(static_cast<VX::PanelObserver&>(*this));
  closeButton_.Attach(*this);
  cancelButton_.Attach(*this);
  discardButton_.Attach(*this);
  sendChoices_.Attach(*this);
  sendChoices_.SetButtonType(kArrowOnly);
  const VX::Rect beside = closeButton_.GetRect();
  const VX::Rect own = sendChoices_.GetRect();
  // Keeps the popup's left and right edges but takes the button's top and bottom. A popup spanning
  // 300 to 320 beside a button from 100 to 122 becomes (300, 100, 320, 122).
  sendChoices_.SetRect(VX::Rect(own.GetLeft(), beside.GetTop(), own.GetRight(), beside.GetBottom()));
}

CloseProjectDialog::~CloseProjectDialog() {
  Detach(static_cast<VX::PanelObserver&>(*this));
  closeButton_.Detach(*this);
  cancelButton_.Detach(*this);
  discardButton_.Detach(*this);
  sendChoices_.Detach(*this);
}

void CloseProjectDialog::PanelOpened(const VX::PanelOpenEvent&) {
  const bool sending = IsSendingOffered();
  SetTitle(Text(situation_.online ? kTitleOnline : kTitleOffline));
  closeButton_.SetText(Text(sending && !situation_.saveOnly ? kSendAndSave : kSave));
  // Without sending, releaseAllByDefault has no influence on the question.
  const enum Text question = !sending ? kAskSave : situation_.releaseAllByDefault ? kAskSendAndReleaseAll : kAskSend;
  messageText_.SetText(ReplaceFirstPlaceholder(Text(question), projectName_));
  // Emptied first, so opening the panel again does not append the choices twice.
  sendChoices_.DeleteAllItems();
  const bool choicesOffered = sending && !situation_.saveOnly;
  if (choicesOffered) {
    // Offers the opposite of the close button: if the button releases all, this item sends without
    // release. The order of the appended items must fit the choice constants tested in
    // UserControlChanged.
    sendChoices_.AppendItem(Text(situation_.releaseAllByDefault ? kSendSaveWithoutRelease : kSendSaveReleaseAll));
    sendChoices_.AppendSeparator();
    sendChoices_.AppendItem(Text(kSaveWithoutSend));
  }
  sendChoices_.SetStatus(choicesOffered);
}

// The discard button is not in the table, so it gets no resize rule here.
void CloseProjectDialog::PanelResized(const VX::PanelResizeEvent& event) {
  ApplyResizeTable(*this, event,
                   {{closeButton_, Follow::MoveX},
                    {cancelButton_, Follow::MoveX},
                    {sendChoices_, Follow::MoveX},
                    {messageText_, Follow::GrowX}});
}

void CloseProjectDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  if (event.GetSource() == &cancelButton_) {
    CloseWith(Cancelled, VX::kCancel);
  } else if (event.GetSource() == &closeButton_) {
    // The same condition as for the button text in PanelOpened, so the button does what it says.
    if (IsSendingOffered() && !situation_.saveOnly) {
      CloseWith(situation_.releaseAllByDefault ? SendSaveAndReleaseAll : SendSaveWithoutRelease, VX::kAccept);
    } else {
      CloseWith(SaveWithoutSending, VX::kAccept);
    }
  } else if (event.GetSource() == &discardButton_) {
    // A declined confirmation closes nothing, and the user can still choose another button.
    if (!situation_.confirmDiscard || ConfirmDiscard()) CloseWith(DiscardChanges, VX::kAccept);
  }
}

void CloseProjectDialog::UserControlChanged(const VX::UserControlChangeEvent& event) {
  if (event.GetSource() != &sendChoices_) return;
  // Picking an item acts at once, without a further click on the close button; any other selection
  // leaves the dialog open.
  switch (sendChoices_.GetSelectedItem()) {
    case kSaveWithoutSendChoice:
      CloseWith(SaveWithoutSending, VX::kAccept);
      break;
    case kOtherSendChoice:
      CloseWith(situation_.releaseAllByDefault ? SendSaveWithoutRelease : SendSaveAndReleaseAll, VX::kAccept);
      break;
    default:
      break;
  }
}

bool CloseProjectDialog::ConfirmDiscard() const {
  // With no sending offered, the separate cache warning asks instead of the alert.
  if (!IsSendingOffered()) {
    DiscardCacheWarning warning;
    return warning.Invoke();
  }
  // Only the explicit "Discard Changes Anyway" throws the changes away; any other answer keeps them.
  return LibResAlert(kDiscardAlert) == kDiscardAnyway;
}

void CloseProjectDialog::CloseWith(Result result, short response) {
  // Set before the close request, because kAccept is shared by several results and only result_
  // tells them apart.
  result_ = result;
  PostCloseRequest(response);
}

}  // namespace OVC
