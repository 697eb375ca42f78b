#pragma once

#include <QN/UniString.hpp>
#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/LeftText.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/TextEdit.hpp>
#include <VX/TextEditObserver.hpp>

namespace Orvane::Server::ManagementTool::GUI {

// "Edit Project Category" (32360): asks for a project category's name. The caller's string always holds the
// edit's text, every character as typed. OK is enabled only with a name, and is refused (alert 32016 naming it) while
// the current server has a category of that name already; the check reads the server through the calling thread's
// project repository session.
//
// Thread rules: user-interface thread only.
class ProjectCategorySettingsDialog_13 : public VX::ModalDialog,
                                         public VX::PanelObserver,
                                         public VX::ButtonItemObserver,
                                         public VX::TextEditObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 32360;
  enum Item : short { kOkButton = 1, kCancelButton = 2, kNameLabel = 3, kNameEdit = 4 };
  // Title and OK text of the create form, and the name a new category is proposed with.
  static constexpr int16_t kCreateStrings = 32170;
  enum CreateString : int16_t { kCreateTitle = 1, kCreateButton = 2, kProposedName = 3 };

  // With `create` the dialog is titled "Create Project Category" and its OK button reads "Create".
  // REQUIRES: `name` outlives the dialog.
  ProjectCategorySettingsDialog_13(QN::UniString& name, bool create);
  ~ProjectCategorySettingsDialog_13() override;

 private:
  void PanelOpened(const VX::PanelOpenEvent& event) override;
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;
  void TextEditChanged(const VX::TextEditChangeEvent& event) override;

  // Whether the current server has a category named `name_`; alert 32016 tells the user when it has.
  bool CategoryExists() const;

  VX::Button okButton_;
  VX::Button cancelButton_;
  VX::LeftText nameLabel_;
  VX::TextEdit nameEdit_;
  QN::UniString* name_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
