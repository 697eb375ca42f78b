/*
 * Adds the project's path to the shared General page and chooses between a layout with the path
 * and one without it. Create picks the layout, the constructor hides the path items if it is the
 * one without, and opening fills the path before ShowRecord fills the shared controls.
 */
#include "UserInterface/PSGeneralPage_13.hpp"

#include "Base/DialogKit.hpp"

namespace Orvane::Server::ManagementTool::GUI {

PSGeneralPage_13* PSGeneralPage_13::Create(ProjectSettingsDialogBase* dialog, WR::IRollPanel* panel,
                                           ProjectSettingsDialogBase::OpenMode mode, bool hostProject) {
  return CreateChecked(dialog, panel, [&](const VX::TabControl& tabControl) {
    // Chosen before construction, because the tab page base takes its resource id in the
    // constructor.
    const VX::ResourceId layout = HidesPath(*dialog, hostProject) ? kWithoutPathDialogId : kDialogId;
    return new PSGeneralPage_13(dialog, tabControl, layout, mode);
  });
}

PSGeneralPage_13::PSGeneralPage_13(ProjectSettingsDialogBase* dialog, const VX::TabControl& tabControl,
                                   VX::ResourceId layout, ProjectSettingsDialogBase::OpenMode mode)
    : PSGeneralPage(dialog, tabControl, layout, mode, kLogButton),
      separator_(*this, kSeparator),
      pathLabel_(*this, kPathLabel),
      pathEdit_(*this, kPathEdit) {
  // The path members are built for either layout, so they are hidden here; the separator stays.
  if (layout == kWithoutPathDialogId) {
    pathLabel_.Hide();
    pathEdit_.Hide();
  }
}

PSGeneralPage_13::~PSGeneralPage_13() = default;

void PSGeneralPage_13::PanelOpened(const VX::PanelOpenEvent&) {
  // Filled in either layout; in the one without a path the text goes into a hidden field.
  pathEdit_.SetText(Record().GetProjectLocation());
  ShowRecord();
}

void PSGeneralPage_13::PanelResized(const VX::PanelResizeEvent& event) {
  using OVC::Follow;
  OVC::ApplyResizeTable(*this, event,
                        {{nameEdit_, Follow::GrowX},
                         {lockControl_, Follow::MoveX},
                         {categoryPopUp_, Follow::GrowX},
                         {separator_, Follow::GrowX},
                         {pathLabel_, Follow::GrowX},
                         {pathEdit_, Follow::GrowX}});
}

void PSGeneralPage_13::OpenProjectLog() {}

}  // namespace Orvane::Server::ManagementTool::GUI
