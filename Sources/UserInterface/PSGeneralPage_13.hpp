#pragma once

#include <VX/LeftText.hpp>
#include <VX/Separator.hpp>
#include <VX/TextEdit.hpp>

#include "UserInterface/PSGeneralPage.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// The "General" page of a first-generation project's settings (ProjectSettingsDialog_13): name, lock, category,
// the project's path on the server, and "Project Log...", which shows the project's event log. Layout 32200
// shows the path; 32201, for the project the host has open, for a new project or for a record without a path,
// leaves it out.
//
// Thread rules: user-interface thread only.
class PSGeneralPage_13 : public PSGeneralPage {
 public:
  static constexpr VX::ResourceId kDialogId = 32200;
  static constexpr VX::ResourceId kWithoutPathDialogId = 32201;
  enum Item : short {
    kNameLabel = 1,
    kNameEdit = 2,
    kLockControl = 3,
    kCategoryLabel = 4,
    kCategoryPopUp = 5,
    kSeparator = 6,
    kPathLabel = 7,
    kPathEdit = 8,
    kLogButton = 9,
  };

  // The page on `panel`'s tab control, or null when it cannot be built (never throws).
  // REQUIRES: `dialog` and its record outlive the page.
  static PSGeneralPage_13* Create(ProjectSettingsDialogBase* dialog, WR::IRollPanel* panel,
                                  ProjectSettingsDialogBase::OpenMode mode, bool hostProject);

  PSGeneralPage_13(ProjectSettingsDialogBase* dialog, const VX::TabControl& tabControl, VX::ResourceId layout,
                   ProjectSettingsDialogBase::OpenMode mode);
  ~PSGeneralPage_13() override;

 private:
  void PanelOpened(const VX::PanelOpenEvent& event) override;
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void OpenProjectLog() override;

  VX::Separator separator_;
  VX::LeftText pathLabel_;
  VX::TextEdit pathEdit_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
