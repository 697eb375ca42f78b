/*
 * Moves a project's name, lock and category between the dialog's record and the controls. The
 * constructor attaches the page to its controls, ShowRecord fills the name and lock, and after
 * that each callback writes one field back as soon as its control reports a change.
 * UserControlChanged depends on the lock and status that ShowRecord noted, so a derived page has
 * to call ShowRecord when it opens.
 */
#include "UserInterface/PSGeneralPage.hpp"

#include "Base/UIUtilities.hpp"

namespace Orvane::Server::ManagementTool::GUI {

PSGeneralPage::PSGeneralPage(ProjectSettingsDialogBase* dialog, const VX::TabControl& tabControl, VX::ResourceId layout,
                             ProjectSettingsDialogBase::OpenMode mode, short logButton)
    : VX::TabPage(tabControl, OVC::GetLibResModule(), layout),
      dialog_(dialog),
      mode_(mode),
      nameEdit_(*this, kNameEdit),
      lockControl_(*this, kLockControl),
      categoryPopUp_(*this, kCategoryPopUp),
      logButton_(*this, logButton),
      categories_(categoryPopUp_, dialog->GetProject()) {
  // The page has several observer bases; each cast names the one its sender reports to, and the
  // destructor detaches the same pairs.
  Attach(static_cast<VX::PanelObserver&>(*this));
  nameEdit_.Attach(static_cast<VX::TextEditObserver&>(*this));
  lockControl_.Attach(static_cast<VX::UserControlObserver&>(*this));
  logButton_.Attach(static_cast<VX::ButtonItemObserver&>(*this));
  categories_.Attach(*this);
}

PSGeneralPage::~PSGeneralPage() {
  // This body runs before the members are destroyed, so the controls and categories_ still exist
  // when they let go of the page.
  Detach(static_cast<VX::PanelObserver&>(*this));
  nameEdit_.Detach(static_cast<VX::TextEditObserver&>(*this));
  lockControl_.Detach(static_cast<VX::UserControlObserver&>(*this));
  logButton_.Detach(static_cast<VX::ButtonItemObserver&>(*this));
  categories_.Detach(*this);
}

// Dereferences the record untested: CreateChecked turns away a dialog without one before it runs
// the callbacks that call this.
bool PSGeneralPage::HidesPath(const ProjectSettingsDialogBase& dialog, bool hostProject) {
  return hostProject || dialog.GetDialogType() != ProjectSettingsDialogBase::ProjectSettings ||
         dialog.GetProject()->GetProjectLocation().IsEmpty();
}

void PSGeneralPage::ShowRecord() {
  const OVC::ProjectInterface& record = Record();
  nameEdit_.SetText(record.GetName());
  openedStatus_ = record.GetStatus();
  openedLock_ = openedStatus_ == OVC::ProjectInterface::Status0 ? kOpenLock : kClosedLock;
  lockControl_.SetValue(openedLock_);
  UpdateControlsStatus();
}

void PSGeneralPage::UpdateControlsStatus() {
  const bool editable = mode_ == ProjectSettingsDialogBase::Editable;
  nameEdit_.SetStatus(editable && dialog_->GetDialogType() != ProjectSettingsDialogBase::ProjectSettings);
  lockControl_.SetStatus(editable);
  categoryPopUp_.SetStatus(editable);
}

void PSGeneralPage::TextEditChanged(const VX::TextEditChangeEvent& event) {
  if (event.GetSource() == &nameEdit_) Record().SetName(nameEdit_.GetText());
}

void PSGeneralPage::UserControlChanged(const VX::UserControlChangeEvent& event) {
  if (event.GetSource() != &lockControl_) return;
  const int64_t shown = lockControl_.GetValue();
  // Example: a record opened with a status that is neither 0 nor 1 shows lock 2. Switched to 1 it
  // gets Status0; switched back to 2 it gets its own status again, not Status1.
  if (shown == openedLock_) {
    Record().SetStatus(openedStatus_);
  } else {
    Record().SetStatus(shown == kOpenLock ? OVC::ProjectInterface::Status0 : OVC::ProjectInterface::Status1);
  }
}

void PSGeneralPage::ButtonClicked(const VX::ButtonClickEvent& event) {
  if (event.GetSource() == &logButton_) OpenProjectLog();
}

void PSGeneralPage::SelectionChanged(OVProjectCategoryPopupManager& manager) {
  Record().SetProjectCategory(manager.GetSelectedName());
}

}  // namespace Orvane::Server::ManagementTool::GUI
