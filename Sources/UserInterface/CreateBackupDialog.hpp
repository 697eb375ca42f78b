#pragma once

#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/TextEdit.hpp>
#include <VX/TextEditObserver.hpp>

namespace Orvane::Server::ManagementTool::GUI {

// "Create Backup" (32340): the name of a new backup, proposed by the caller. "Create" confirms and is enabled
// only while the name is not empty; the caller reads GetName after a confirmed Invoke.
//
// Thread rules: user-interface thread only.
class CreateBackupDialog : public VX::ModalDialog,
                           public VX::PanelObserver,
                           public VX::ButtonItemObserver,
                           public VX::TextEditObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 32340;
  enum Item : short { kCreateButton = 1, kCancelButton = 2, kNameText = 3, kNameEdit = 4 };

  explicit CreateBackupDialog(const QN::UniString& name);
  ~CreateBackupDialog() override;

  QN::UniString GetName() const { return nameEdit_.GetText(); }

 private:
  void PanelOpened(const VX::PanelOpenEvent& event) override;
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;
  void TextEditChanged(const VX::TextEditChangeEvent& event) override;

  void UpdateCreateButton();

  VX::Button createButton_;
  VX::Button cancelButton_;
  VX::TextEdit nameEdit_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
