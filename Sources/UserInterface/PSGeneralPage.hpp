#pragma once

#include <memory>
#include <type_traits>

#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/PopUp.hpp>
#include <VX/PopUpObserver.hpp>
#include <VX/TabPage.hpp>
#include <VX/TextEdit.hpp>
#include <VX/TextEditObserver.hpp>
#include <VX/UserControlObserver.hpp>
#include <WB/WB258.hpp>
#include <WR/IRollPanel.hpp>

#include "ManagementCore/ProjectInterface.hpp"
#include "UserInterface/OVProjectCategoryPopupManager.hpp"
#include "UserInterface/OVProjectCategoryPopupManagerObserver.hpp"
#include "UserInterface/ProjectSettingsDialogBase.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// What the General pages of both generations (PSGeneralPage_13, PSGeneralPage_14) share: the project's name,
// lock and category, edited in the dialog's record item by item as the user works, and the "Project Log..."
// button. Read-only, the name, the lock and the category are disabled, so that nothing in the record nor on the
// server changes; editable, the name can be edited only for a new project.
//
// The lock shows the open padlock (1) for status 0 and the closed one (2) for any other status; switching it
// stores status 0 or 1, and switching it back to what it showed at opening restores the status it had then.
//
// Thread rules: user-interface thread only.
class PSGeneralPage : public VX::TabPage,
                      public VX::PanelObserver,
                      public VX::PopUpObserver,
                      public VX::TextEditObserver,
                      public VX::ButtonItemObserver,
                      public VX::UserControlObserver,
                      public OVProjectCategoryPopupManagerObserver {
 public:
  // The items both layouts share.
  enum CommonItem : short {
    kNameLabel = 1,
    kNameEdit = 2,
    kLockControl = 3,
    kCategoryLabel = 4,
    kCategoryPopUp = 5,
  };
  static constexpr int64_t kOpenLock = 1;
  static constexpr int64_t kClosedLock = 2;

  ~PSGeneralPage() override;

 protected:
  // REQUIRES: `dialog` and its record outlive the page.
  PSGeneralPage(ProjectSettingsDialogBase* dialog, const VX::TabControl& tabControl, VX::ResourceId layout,
                ProjectSettingsDialogBase::OpenMode mode, short logButton);

  // The page `make` builds, or null when the dialog or the panel is missing, the dialog has no record, the page's
  // panel is not valid or anything on the way throws.
  template <typename Make>
  static auto CreateChecked(ProjectSettingsDialogBase* dialog, WR::IRollPanel* panel, Make make)
      -> decltype(make(panel->GetTabControl())) {
    if (dialog == nullptr || panel == nullptr || dialog->GetProject() == nullptr) return nullptr;
    try {
      std::unique_ptr<std::remove_pointer_t<decltype(make(panel->GetTabControl()))>> page(make(panel->GetTabControl()));
      return page->IsValid() ? page.release() : nullptr;
    } catch (...) {
      return nullptr;
    }
  }
  // Whether the page leaves the project's path out: for the project the host has open, for a new project, and
  // for a record without a path.
  static bool HidesPath(const ProjectSettingsDialogBase& dialog, bool hostProject);

  // Shows the record's name and lock, and enables the controls for the dialog's type and the open mode.
  void ShowRecord();
  OVC::ProjectInterface& Record() const { return *dialog_->GetProject(); }
  // What "Project Log..." opens.
  virtual void OpenProjectLog() = 0;

 private:
  void TextEditChanged(const VX::TextEditChangeEvent& event) override;
  void UserControlChanged(const VX::UserControlChangeEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;
  void SelectionChanged(OVProjectCategoryPopupManager& manager) override;

  void UpdateControlsStatus();

  ProjectSettingsDialogBase* dialog_;
  ProjectSettingsDialogBase::OpenMode mode_;

 protected:
  VX::TextEdit nameEdit_;
  WB::WB258 lockControl_;
  VX::PopUp categoryPopUp_;
  VX::Button logButton_;

 private:
  // What the lock showed at opening and the status the record had then.
  int64_t openedLock_ = kOpenLock;
  OVC::ProjectInterface::Status openedStatus_ = OVC::ProjectInterface::Status0;
  // Made after the pop-up it fills; destroyed before it.
  OVProjectCategoryPopupManager categories_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
