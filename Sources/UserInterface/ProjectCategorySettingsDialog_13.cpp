/*
 * Edits a category name directly in the caller's string: a change of the field is copied there at
 * once, and OK is enabled only while there is text. A close with OK is checked again in
 * PanelCloseRequested, which keeps the dialog open when the name is empty or the server already
 * has it. Cancelling does not restore the string, so the caller must look at how the dialog ended
 * before using it.
 */
#include "UserInterface/ProjectCategorySettingsDialog_13.hpp"

#include <Orvane/Server/Management/V1/CustomProjectCategory.hpp>
#include <QN/String.hpp>

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"
#include "ManagementCore/ProjectRepositoryManager.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {
constexpr int16_t kCategoryExistsAlert = 32016;
}  // namespace

ProjectCategorySettingsDialog_13::ProjectCategorySettingsDialog_13(QN::UniString& name, bool create)
    : VX::ModalDialog(OVC::GetLibResModule(), kDialogId),
      okButton_(*this, kOkButton),
      cancelButton_(*this, kCancelButton),
      nameLabel_(*this, kNameLabel),
      nameEdit_(*this, kNameEdit),
      name_(&name) {
  // Filled before nameEdit_ is attached, so setting the first text does not run TextEditChanged.
  nameEdit_.SetText(name);
  if (create) {
    SetTitle(OVC::GetLibResIndString(kCreateStrings, kCreateTitle));
    okButton_.SetText(OVC::GetLibResIndString(kCreateStrings, kCreateButton));
  }
  Attach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Attach(*this);
  cancelButton_.Attach(*this);
  nameEdit_.Attach(*this);
}

ProjectCategorySettingsDialog_13::~ProjectCategorySettingsDialog_13() {
  Detach(static_cast<VX::PanelObserver&>(*this));
  okButton_.Detach(*this);
  cancelButton_.Detach(*this);
  nameEdit_.Detach(*this);
}

void ProjectCategorySettingsDialog_13::PanelOpened(const VX::PanelOpenEvent&) {
  // Sets OK for the text the dialog opens with; TextEditChanged sees only later edits.
  okButton_.SetStatus(!nameEdit_.GetText().IsEmpty());
}

void ProjectCategorySettingsDialog_13::TextEditChanged(const VX::TextEditChangeEvent& event) {
  if (event.GetSource() != &nameEdit_) return;
  *name_ = nameEdit_.GetText();
  okButton_.SetStatus(!name_->IsEmpty());
}

void ProjectCategorySettingsDialog_13::ButtonClicked(const VX::ButtonClickEvent& event) {
  OVC::CloseOnOkOrCancel(*this, event, okButton_, &cancelButton_);
}

void ProjectCategorySettingsDialog_13::PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) {
  if (!event.IsAccepted()) return;
  // The order matters: an empty name is refused without asking the server and without an alert.
  if (name_->IsEmpty() || CategoryExists()) *accepted = false;
}

bool ProjectCategorySettingsDialog_13::CategoryExists() const {
  Management::V1::CustomProjectCategory found;
  if (!Core::ServerConnectionManager::GetInstance().GetProjectManager()->FindCustomProjectCategory(*name_, found)) {
    return false;
  }
  // The temporary QN::String lives until the end of this statement, so its characters stay valid
  // for the whole alert call.
  OVC::LibResAlertParam(kCategoryExistsAlert, QN::String(*name_).ToCStr(), nullptr, nullptr, nullptr);
  return true;
}

void ProjectCategorySettingsDialog_13::PanelResized(const VX::PanelResizeEvent& event) {
  using OVC::Follow;
  OVC::ApplyResizeTable(*this, event,
                        {{okButton_, Follow::MoveX},
                         {cancelButton_, Follow::MoveX},
                         {nameLabel_, Follow::GrowX},
                         {nameEdit_, Follow::GrowX}});
}

}  // namespace Orvane::Server::ManagementTool::GUI
