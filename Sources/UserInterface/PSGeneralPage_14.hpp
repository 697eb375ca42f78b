#pragma once

#include <cstdint>

#include <Orvane/Protocol/ProjectInfo.hpp>
#include <VX/LeftText.hpp>
#include <VX/Separator.hpp>
#include <VX/TextEdit.hpp>

#include "UserInterface/PSGeneralPage.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// The "General" page (32220) of a second-generation project's settings (ProjectSettingsDialog_14): name, lock,
// category, the project's version, its size on the server (asked once, at the dialog's first idle moment:
// whole mebibytes, "N/A" when the server does not list the project), the project's path on the server, and
// "Project Log...", which opens the project's log viewer. The path is left out where the first generation's
// page leaves it out.
//
// Thread rules: user-interface thread only. The size is asked on the user-interface thread.
class PSGeneralPage_14 : public PSGeneralPage {
 public:
  static constexpr VX::ResourceId kDialogId = 32220;
  enum Item : short {
    kNameLabel = 1,
    kNameEdit = 2,
    kLockControl = 3,
    kCategoryLabel = 4,
    kCategoryPopUp = 5,
    kVersionLabel = 6,
    kVersionText = 7,
    kSizeLabel = 8,
    kSizeText = 9,
    kSeparator = 10,
    kPathLabel = 11,
    kPathEdit = 12,
    kLogButton = 13,
  };

  // The page on `panel`'s tab control, or null when it cannot be built (never throws).
  // REQUIRES: `dialog` and its record outlive the page.
  static PSGeneralPage_14* Create(ProjectSettingsDialogBase* dialog, WR::IRollPanel* panel,
                                  ProjectSettingsDialogBase::OpenMode mode, bool hostProject);

  // `hidePath`: the path items are hidden.
  PSGeneralPage_14(ProjectSettingsDialogBase* dialog, const VX::TabControl& tabControl,
                   ProjectSettingsDialogBase::OpenMode mode, bool hidePath);
  ~PSGeneralPage_14() override;

 private:
  void PanelOpened(const VX::PanelOpenEvent& event) override;
  void PanelIdle(const VX::PanelIdleEvent& event) override;
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void OpenProjectLog() override;

  // The size text of the record's project, asked behind the waiting dialog: whole mebibytes, or "N/A" when the
  // project is not found or asking fails.
  QN::UniString ReadSizeText();
  // "<n> MB", n the whole mebibytes in `bytes` rounded down.
  static QN::UniString SizeText(uint64_t bytes);
  // The current server's listing of the project, asked at the model port its monitoring cache knows for it:
  // 0, or -7003 when the project is not listed. Failures of the cache or of refreshing it throw.
  static int GetOVCProject(const QN::UniString& projectId, Orvane::Protocol::ProjectInfo* project);

  VX::LeftText versionText_;
  VX::LeftText sizeText_;
  VX::Separator separator_;
  VX::LeftText pathLabel_;
  VX::TextEdit pathEdit_;
  bool firstIdle_ = true;
};

}  // namespace Orvane::Server::ManagementTool::GUI
