#pragma once

#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/RadioButton.hpp>
#include <VX/RadioItemObserver.hpp>
#include <VX/TextEdit.hpp>
#include <VX/TextEditObserver.hpp>

namespace Orvane::Server::ManagementTool::GUI {

// "Rollback" (32400): whether a backup overwrites its project or becomes a new project, and the new project's
// name. It opens on "Overwrite this Project" with the name edit (holding the caller's name) disabled; the
// other choice enables the edit. Closing it confirmed over the project ("Rollback", or Return) asks alert 32002
// first and closes only when the user chooses "Overwrite". After a confirmed Invoke the caller asks
// IsOverwriteSelected and GetName.
//
// Thread rules: user-interface thread only.
class RollbackDialog : public VX::ModalDialog,
                       public VX::PanelObserver,
                       public VX::ButtonItemObserver,
                       public VX::TextEditObserver,
                       public VX::RadioItemObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 32400;
  static constexpr short kOverwriteAlertId = 32002;
  enum Item : short {
    kRollbackButton = 1,
    kCancelButton = 2,
    kOptionsText = 3,
    kOverwriteRadio = 4,
    kNewProjectRadio = 5,
    kSeparator = 6,
    kNameText = 7,
    kNameEdit = 8,
  };

  explicit RollbackDialog(const QN::UniString& name);
  ~RollbackDialog() override;

  bool IsOverwriteSelected() const { return overwriteRadio_.IsSelected(); }
  // The name as the user left it (copied from the edit at every change).
  const QN::UniString& GetName() const { return name_; }

 private:
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;
  void TextEditChanged(const VX::TextEditChangeEvent& event) override;
  void RadioItemChanged(const VX::RadioItemChangeEvent& event) override;

  QN::UniString name_;
  VX::Button rollbackButton_;
  VX::Button cancelButton_;
  VX::RadioButton overwriteRadio_;
  VX::RadioButton newProjectRadio_;
  VX::TextEdit nameEdit_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
