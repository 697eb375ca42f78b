#include "UserInterface/PSGeneralPage.hpp"

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"

namespace Orvane::Server::ManagementTool::GUI {

PSGeneralPage::PSGeneralPage(ProjectSettingsDialogBase* dialog, const VX::TabControl& tabControl, const Layout& layout,
                             ProjectSettingsDialogBase::OpenMode mode)
    : VX::TabPage(tabControl, OVC::GetLibResModule(), layout.id),
      dialog_(dialog),
      mode_(mode),
      logButtonFollowsWidth_(layout.logButtonFollowsWidth),
      nameEdit_(*this, kNameEdit),
      lockControl_(*this, kLockControl),
      categoryPopUp_(*this, kCategoryPopUp),
      separator_(*this, layout.separator),
      pathLabel_(*this, layout.pathLabel),
      pathEdit_(*this, layout.pathEdit),
      logButton_(*this, layout.logButton),
      categories_(categoryPopUp_, dialog->GetProject()) {
  if (layout.hidePath) {
    pathLabel_.Hide();
    pathEdit_.Hide();
  }
  Attach(static_cast<VX::PanelObserver&>(*this));
  nameEdit_.Attach(static_cast<VX::TextEditObserver&>(*this));
  lockControl_.Attach(static_cast<VX::UserControlObserver&>(*this));
  logButton_.Attach(static_cast<VX::ButtonItemObserver&>(*this));
  categories_.Attach(*this);
}

PSGeneralPage::~PSGeneralPage() {
  Detach(static_cast<VX::PanelObserver&>(*this));
  nameEdit_.Detach(static_cast<VX::TextEditObserver&>(*this));
  lockControl_.Detach(static_cast<VX::UserControlObserver&>(*this));
  logButton_.Detach(static_cast<VX::ButtonItemObserver&>(*this));
  categories_.Detach(*this);
}

bool PSGeneralPage::HidesPath(const ProjectSettingsDialogBase& dialog, bool hostProject) {
  return hostProject || dialog.GetDialogType() != ProjectSettingsDialogBase::ProjectSettings ||
         dialog.GetProject()->GetProjectLocation().IsEmpty();
}

void PSGeneralPage::PanelOpened(const VX::PanelOpenEvent&) {
  const OVC::ProjectInterface& record = Record();
  nameEdit_.SetText(record.GetName());
  pathEdit_.SetText(record.GetProjectLocation());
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

void PSGeneralPage::PanelResized(const VX::PanelResizeEvent& event) {
  using OVC::Follow;
  OVC::ApplyResizeTable(*this, event,
                        {{nameEdit_, Follow::GrowX},
                         {lockControl_, Follow::MoveX},
                         {categoryPopUp_, Follow::GrowX},
                         {separator_, Follow::GrowX},
                         {pathLabel_, Follow::GrowX},
                         {pathEdit_, Follow::GrowX},
                         {logButton_, logButtonFollowsWidth_ ? Follow::MoveX : Follow{}}});
}

void PSGeneralPage::TextEditChanged(const VX::TextEditChangeEvent& event) {
  if (event.GetSource() == &nameEdit_) Record().SetName(nameEdit_.GetText());
}

void PSGeneralPage::UserControlChanged(const VX::UserControlChangeEvent& event) {
  if (event.GetSource() != &lockControl_) return;
  const int64_t shown = lockControl_.GetValue();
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
