#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include <Gfx/Color.hpp>
#include <IO/Location.hpp>
#include <QN/UniString.hpp>
#include <VX/Alerts.hpp>

namespace VX {
class FileDialog;
class Panel;
class ModalDialog;
}  // namespace VX

// Where the dialog library hands control to the test driver. Not for use outside the dialog library.
namespace VX::Testing::Hooks {

// A modal dialog opened (after PanelOpened): runs the script queued for it. Without one, strict mode fails
// the test and cancels the dialog, except for dialogs allowed to run unscripted.
void ModalDialogOpened(ModalDialog& dialog);
// A modeless panel opened: runs the script queued for it, if any (modeless panels may run unscripted).
void ModelessPanelOpened(Panel& panel);
// The modal loop of `dialog` has made no progress since `lastProgress`. Returns true when the watchdog's
// limit has passed: the test then fails with the dialog's id, and the loop cancels the dialog (and closes it
// without asking when it fires again).
bool CheckWatchdog(ModalDialog& dialog, std::chrono::steady_clock::time_point lastProgress);

// An alert is shown: records it and returns the answer (expected by the test, or failing it).
short AlertShown(AlertRecord record);
// A file dialog is shown: the files chosen (empty: cancelled).
std::vector<IO::Location> FileDialogShown(const FileDialog& dialog);
// The colour picker is shown: the colour chosen, or nothing when cancelled.
std::optional<Gfx::Color> ColorDialogShown(const QN::UniString& title, const Gfx::Color& initial);
void HelpShown(const QN::UniString& anchor);
void Beeped(short sound);

}  // namespace VX::Testing::Hooks
