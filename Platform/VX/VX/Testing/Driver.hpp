#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include <Gfx/Color.hpp>
#include <IO/Location.hpp>
#include <QN/UniString.hpp>
#include <VX/Alerts.hpp>
#include <VX/FileDialog.hpp>
#include <VX/Resources.hpp>

// The scripted test driver of the headless dialogs. Without a screen nobody clicks; tests say in advance what
// the user does in each dialog that will open:
//
//   VX::Testing::OnDialog(32432, [&](VX::Testing::DialogDriver& d) {
//     d.SetText(8, "anna");
//     d.SetText(10, password);
//     d.Click(1);
//   });
//   VX::Testing::ExpectAlert(32021, 1);
//
// A script runs when its dialog opens (right after PanelOpened); scripts for one dialog are used in the order
// they were queued. Alerts are answered in the order expected, each checked against its id. In strict mode
// (the default) a modal dialog without a script fails the test with its id and texts and is cancelled, and an
// alert nobody expected fails the test and is answered with its last button; the waiting dialog 32420, which
// closes itself, may run unscripted. A modal loop that makes no progress (no posted task, no timer, no close
// request) for the watchdog's limit (10 s of real time) fails the test with the dialog's id and cancels the
// dialog, so a stuck test ends instead of hanging.
//
// Failures go to the failure handler (a test framework's "add failure"); without one they are kept for
// TakeFailures.
//
// Thread rules: user-interface thread only.

namespace VX {
class Panel;
}

namespace VX::Testing {

class DialogDriver;
using Script = std::function<void(DialogDriver&)>;
// The number a queued script is known by, for RemoveScript; never the number of another script of the process.
using ScriptNumber = uint64_t;

ScriptNumber OnDialog(ResourceId id, Script script);
// A script for the next open panel that `matches` accepts; `description` names it in failures.
ScriptNumber OnDialogMatching(std::function<bool(Panel&)> matches, std::string description, Script script);
// A script for the next open panel of class `PanelClass` (dialogs made without a layout id).
template <typename PanelClass>
ScriptNumber OnDialog(Script script) {
  return OnDialogMatching([](Panel& panel) { return dynamic_cast<PanelClass*>(&panel) != nullptr; },
                          typeid(PanelClass).name(), std::move(script));
}
// Takes the script `number` out of the queue, so that no dialog runs it; nothing when a dialog has run it already
// or a Reset dropped it. ScopedScript does this when its scope ends.
void RemoveScript(ScriptNumber number);
// Lets the dialog run without a script in strict mode.
void AllowUnscripted(ResourceId id);
void SetStrict(bool strict);
bool IsStrict();

// The next alert is the resource alert `id`; it is answered with button `answer`.
void ExpectAlert(ResourceId id, short answer);
// The next alert is a run-time alert whose message contains `messagePart`.
void ExpectRunTimeAlert(const QN::UniString& messagePart, short answer);
// Every alert shown since the last Reset, with its answer.
const std::vector<AlertRecord>& GetAlerts();
// Returns the button (1 to 3) that answers `alert`; GetAlerts holds the alerts shown before it.
using UnexpectedAlertAnswer = std::function<short(const AlertRecord& alert)>;
// Outside strict mode, how an alert nobody expected is answered: by `answer`, or, while it is empty (as after
// Reset), with the alert's first button.
void AnswerUnexpectedAlerts(UnexpectedAlertAnswer answer);

struct FileDialogRecord {
  short type = 0;
  QN::UniString title;
  QN::UniString okButtonText;
  std::vector<FileDialog::Filter> filters;
};
// The next file dialog chooses these files (or one file).
void AnswerFileDialog(std::vector<IO::Location> files);
void AnswerFileDialog(const IO::Location& file);
// The next file dialog is cancelled.
void CancelFileDialog();
const std::vector<FileDialogRecord>& GetFileDialogs();

// The next colour picker chooses `color`; CancelColorDialog cancels it.
void AnswerColorDialog(const Gfx::Color& color);
void CancelColorDialog();

// The help anchors opened and the beeps sounded since the last Reset.
const std::vector<QN::UniString>& GetHelpAnchors();
const std::vector<short>& GetBeeps();

void SetWatchdogLimit(std::chrono::milliseconds limit);
std::chrono::milliseconds GetWatchdogLimit();

using FailureHandler = std::function<void(const std::string&)>;
// Installs the handler failures go to until the next Reset; an empty one keeps them for TakeFailures.
void SetFailureHandler(FailureHandler handler);
// The handler every Reset installs (a test program's "add failure", set once at start).
void SetDefaultFailureHandler(FailureHandler handler);
void Fail(const std::string& message);
std::vector<std::string> TakeFailures();

// The open panel with layout `id` opened last, or null.
Panel* FindOpenPanel(ResourceId id);

// Fails for every script, alert expectation and dialog answer queued but not used.
void VerifyAllUsed();
// Back to the start: nothing queued or recorded, strict mode, 32420 allowed unscripted, the 10 s watchdog,
// the default failure handler.
void Reset();

}  // namespace VX::Testing
