/*
 * Stands in for the person at the screen: one process-wide State holds the answers queued by a
 * test and the events recorded while it runs. Tests fill the queues before the code under test
 * opens anything, and the functions in Hooks consume them as dialogs, alerts and pickers appear.
 * Scripts are searched for the first one that matches the panel, whereas alert expectations and
 * picker answers are used strictly from the front. Problems go to Fail, which only reports them,
 * so the hooks still settle on an outcome afterwards.
 */
#include <VX/Testing/Driver.hpp>

#include <algorithm>
#include <deque>
#include <optional>
#include <set>
#include <utility>

#include <VX/ItemData.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/Panel.hpp>
#include <VX/PanelAccess.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Hooks.hpp>

namespace VX::Testing {

namespace {

constexpr ResourceId kWaitingDialog = 32420;
constexpr std::chrono::milliseconds kDefaultWatchdog(10000);

struct ScriptEntry {
  ScriptNumber number;
  std::function<bool(Panel&)> matches;
  std::string description;
  Script script;
};

// Only one of `id` and `messagePart` counts, depending on `source`; the other is a filler that
// Matches never compares.
struct AlertExpectation {
  AlertSource source;
  ResourceId id;
  QN::UniString messagePart;
  short answer;
};

// The initialisers here are the defaults that Reset restores, so a new member with an initialiser
// is reset without further code.
struct State {
  std::deque<ScriptEntry> scripts;
  std::set<ResourceId> allowedUnscripted{kWaitingDialog};
  bool strict = true;
  UnexpectedAlertAnswer unexpectedAlertAnswer;
  std::deque<AlertExpectation> alertExpectations;
  std::vector<AlertRecord> alerts;
  std::deque<std::vector<IO::Location>> fileAnswers;  // empty: cancel
  std::vector<FileDialogRecord> fileDialogs;
  // An entry holding no value is a queued cancel, which differs from an empty queue: that one is a
  // failure in strict mode.
  std::deque<std::optional<Gfx::Color>> colorAnswers;
  std::vector<QN::UniString> helpAnchors;
  std::vector<short> beeps;
  std::chrono::milliseconds watchdog = kDefaultWatchdog;
  FailureHandler failureHandler;
  std::vector<std::string> failures;
};

// Counts on across Reset, so that a number kept from before a Reset names no script queued after it.
ScriptNumber lastScriptNumber = 0;

// Lies outside State so that Reset can replace the whole State and still find the handler to
// install again.
FailureHandler& DefaultFailureHandler() {
  static FailureHandler handler;
  return handler;
}

State& GetState() {
  static State state;
  return state;
}

std::string Quoted(const QN::UniString& text) { return "\"" + text.ToUtf8() + "\""; }

// The panel's id, title and the texts a person reads on it.
std::string Describe(Panel& panel) {
  std::string description = "dialog " + std::to_string(panel.GetResourceId()) + " " + Quoted(panel.GetTitle());
  std::string texts;
  for (short i = 1; i <= panel.GetItemCount(); ++i) {
    const ItemData& item = panel.GetItemData(i);
    // Leaves out edits, hidden items and empty texts, so a failure message quotes the labels only,
    // such as: dialog 7 "Log in" showing "Name", "Password".
    if (!item.IsTextKind() || item.IsEditKind() || item.text.IsEmpty() || !item.visible) continue;
    texts += (texts.empty() ? "" : ", ") + Quoted(item.text);
  }
  return texts.empty() ? description : description + " showing " + texts;
}

std::string Describe(const AlertRecord& alert) {
  std::string description =
      alert.source == AlertSource::Resource ? "alert " + std::to_string(alert.id) : "run-time alert";
  description += " " + Quoted(alert.title) + " " + Quoted(alert.message);
  if (!alert.detail.IsEmpty()) description += " " + Quoted(alert.detail);
  for (const QN::UniString& button : alert.buttons) {
    if (!button.IsEmpty()) description += " [" + button.ToUtf8() + "]";
  }
  return description;
}

std::string Describe(const AlertExpectation& expected) {
  if (expected.source == AlertSource::Resource) return "alert " + std::to_string(expected.id);
  return "a run-time alert saying " + Quoted(expected.messagePart);
}

bool Matches(const AlertExpectation& expected, const AlertRecord& alert) {
  if (expected.source != alert.source) return false;
  if (alert.source == AlertSource::Resource) return expected.id == alert.id;
  return alert.message.Contains(expected.messagePart);
}

// Searches from button 3 down, so buttons "Yes", "No" and an empty third give 2. An alert with no
// button texts gives 1.
short LastButton(const AlertRecord& alert) {
  for (short i = 3; i >= 1; --i) {
    if (!alert.buttons[static_cast<size_t>(i - 1)].IsEmpty()) return i;
  }
  return 1;
}

// Compares the alert with the front expectation only. With 10 and 11 expected and 11 shown first,
// the test fails, 11 gets its last button and both expectations stay queued, so a following 10
// still matches. A waiting expectation that does not match fails the test even outside strict
// mode.
short ChooseAnswer(const AlertRecord& alert) {
  State& state = GetState();
  if (!alert.found) {
    Fail("alert " + std::to_string(alert.id) + " does not exist in resource module " + std::to_string(alert.module));
    // 0 is no button's number; the expectations stay untouched, since no alert was there to
    // compare.
    return 0;
  }
  if (!state.alertExpectations.empty() && Matches(state.alertExpectations.front(), alert)) {
    short answer = state.alertExpectations.front().answer;
    state.alertExpectations.pop_front();
    // The range test must come first, because `answer - 1` indexes the buttons.
    if (answer < 1 || answer > 3 || alert.buttons[static_cast<size_t>(answer - 1)].IsEmpty()) {
      Fail(Describe(alert) + " has no button " + std::to_string(answer));
    }
    return answer;
  }
  if (!state.alertExpectations.empty()) {
    Fail("expected " + Describe(state.alertExpectations.front()) + ", but " + Describe(alert) + " was shown");
  } else if (state.strict) {
    Fail("unexpected " + Describe(alert));
  } else {
    return state.unexpectedAlertAnswer ? state.unexpectedAlertAnswer(alert) : 1;
  }
  return LastButton(alert);
}

// Runs the first script queued for `panel`, which it uses up; false when none is queued.
bool RunScriptFor(Panel& panel) {
  State& state = GetState();
  auto it = std::find_if(state.scripts.begin(), state.scripts.end(),
                         [&panel](const ScriptEntry& entry) { return entry.matches(panel); });
  if (it == state.scripts.end()) return false;
  // The script is moved out and its entry erased before it runs: a script may open another dialog
  // or queue scripts, which changes the deque and would invalidate `it`. A second dialog with the
  // same id opened from within it thus gets the next script, not this one again.
  Script script = std::move(it->script);
  state.scripts.erase(it);
  DialogDriver driver(panel);
  script(driver);
  return true;
}

}  // namespace

ScriptNumber OnDialog(ResourceId id, Script script) {
  // A tab page with the same id does not match, so it cannot use up a script meant for a dialog.
  return OnDialogMatching(
      [id](Panel& panel) { return panel.GetResourceId() == id && panel.GetKind() != PanelKind::TabPage; },
      "dialog " + std::to_string(id), std::move(script));
}

ScriptNumber OnDialogMatching(std::function<bool(Panel&)> matches, std::string description, Script script) {
  // Counting starts at 1, so 0 is never a queued script's number.
  const ScriptNumber number = ++lastScriptNumber;
  GetState().scripts.push_back(ScriptEntry{number, std::move(matches), std::move(description), std::move(script)});
  return number;
}

void RemoveScript(ScriptNumber number) {
  std::erase_if(GetState().scripts, [number](const ScriptEntry& entry) { return entry.number == number; });
}

void AllowUnscripted(ResourceId id) { GetState().allowedUnscripted.insert(id); }

void SetStrict(bool strict) { GetState().strict = strict; }

bool IsStrict() { return GetState().strict; }

void ExpectAlert(ResourceId id, short answer) {
  GetState().alertExpectations.push_back(AlertExpectation{AlertSource::Resource, id, {}, answer});
}

void ExpectRunTimeAlert(const QN::UniString& messagePart, short answer) {
  GetState().alertExpectations.push_back(AlertExpectation{AlertSource::RunTime, 0, messagePart, answer});
}

const std::vector<AlertRecord>& GetAlerts() { return GetState().alerts; }

void AnswerUnexpectedAlerts(UnexpectedAlertAnswer answer) { GetState().unexpectedAlertAnswer = std::move(answer); }

// An empty list is queued as a cancel, just as CancelFileDialog does.
void AnswerFileDialog(std::vector<IO::Location> files) { GetState().fileAnswers.push_back(std::move(files)); }

void AnswerFileDialog(const IO::Location& file) { AnswerFileDialog(std::vector<IO::Location>{file}); }

void CancelFileDialog() { GetState().fileAnswers.emplace_back(); }

const std::vector<FileDialogRecord>& GetFileDialogs() { return GetState().fileDialogs; }

void AnswerColorDialog(const Gfx::Color& color) { GetState().colorAnswers.emplace_back(color); }

void CancelColorDialog() { GetState().colorAnswers.emplace_back(std::nullopt); }

const std::vector<QN::UniString>& GetHelpAnchors() { return GetState().helpAnchors; }

const std::vector<short>& GetBeeps() { return GetState().beeps; }

void SetWatchdogLimit(std::chrono::milliseconds limit) { GetState().watchdog = limit; }

std::chrono::milliseconds GetWatchdogLimit() { return GetState().watchdog; }

void SetFailureHandler(FailureHandler handler) { GetState().failureHandler = std::move(handler); }

// A failure goes to one place only: what a handler received does not show up in TakeFailures.
void Fail(const std::string& message) {
  State& state = GetState();
  if (state.failureHandler)
    state.failureHandler(message);
  else
    state.failures.push_back(message);
}

std::vector<std::string> TakeFailures() { return std::exchange(GetState().failures, {}); }

Panel* FindOpenPanel(ResourceId id) {
  std::vector<Panel*> open = PanelAccess::GetOpenPanels();
  // Searches from the back, which finds the panel opened last when several share the id; this
  // relies on the list being in opening order.
  auto it = std::find_if(open.rbegin(), open.rend(), [id](Panel* panel) { return panel->GetResourceId() == id; });
  return it == open.rend() ? nullptr : *it;
}

// Scripts and alerts are reported one by one, picker answers as a count per queue. The queues are
// then emptied, so a second call reports nothing and leftovers do not reach later dialogs; records
// and settings stay.
void VerifyAllUsed() {
  State& state = GetState();
  for (const ScriptEntry& script : state.scripts) Fail("the script for " + script.description + " was not used");
  for (const AlertExpectation& alert : state.alertExpectations) Fail(Describe(alert) + " was expected but not shown");
  if (!state.fileAnswers.empty()) Fail(std::to_string(state.fileAnswers.size()) + " file dialog answers were not used");
  if (!state.colorAnswers.empty()) Fail(std::to_string(state.colorAnswers.size()) + " colour answers were not used");
  state.scripts.clear();
  state.alertExpectations.clear();
  state.fileAnswers.clear();
  state.colorAnswers.clear();
}

void SetDefaultFailureHandler(FailureHandler handler) {
  // Copied here and moved on the next line, so the order matters. The handler takes effect at
  // once, not just from the next Reset.
  DefaultFailureHandler() = handler;
  GetState().failureHandler = std::move(handler);
}

void Reset() {
  State fresh;
  fresh.failureHandler = DefaultFailureHandler();
  // Assigns into the same object, so references to the State held by callers stay valid. Failures
  // not yet taken are dropped.
  GetState() = std::move(fresh);
}

namespace Hooks {

void ModalDialogOpened(ModalDialog& dialog) {
  State& state = GetState();
  // RunScriptFor stands first so that a queued script runs in either mode and for allowed dialogs
  // too; the other tests only decide whether its absence matters.
  if (RunScriptFor(dialog) || !state.strict || state.allowedUnscripted.contains(dialog.GetResourceId())) return;
  Fail("unscripted " + Describe(dialog) + "; it was cancelled");
  dialog.PostCloseRequest(2);
}

void ModelessPanelOpened(Panel& panel) { RunScriptFor(panel); }

bool CheckWatchdog(ModalDialog& dialog, std::chrono::steady_clock::time_point lastProgress) {
  State& state = GetState();
  auto idle = std::chrono::steady_clock::now() - lastProgress;
  // Reaching the limit exactly counts as passed: with 10000 ms, 9999 ms gives false and 10000 ms
  // fails the test.
  if (idle < state.watchdog) return false;
  Fail(Describe(dialog) + " made no progress for " + std::to_string(state.watchdog.count()) + " ms; it is cancelled");
  return true;
}

short AlertShown(AlertRecord record) {
  // The answer is chosen before the record is stored, so an UnexpectedAlertAnswer callback finds
  // only earlier alerts in GetAlerts.
  record.answer = ChooseAnswer(record);
  GetState().alerts.push_back(record);
  return record.answer;
}

std::vector<IO::Location> FileDialogShown(const FileDialog& dialog) {
  State& state = GetState();
  // Recorded before the queue is looked at, so unexpected and cancelled file dialogs appear in
  // GetFileDialogs as well.
  state.fileDialogs.push_back(
      FileDialogRecord{dialog.GetType(), dialog.GetTitle(), dialog.GetOKButtonText(), dialog.GetFilters()});
  if (state.fileAnswers.empty()) {
    if (state.strict) Fail("unexpected file dialog " + Quoted(dialog.GetTitle()) + "; it was cancelled");
    return {};
  }
  std::vector<IO::Location> answer = std::move(state.fileAnswers.front());
  state.fileAnswers.pop_front();
  return answer;
}

// The initial colour has no influence on the answer. No value comes back both for a queued cancel
// and for an empty queue, but only the latter can fail the test.
std::optional<Gfx::Color> ColorDialogShown(const QN::UniString& title, const Gfx::Color&) {
  State& state = GetState();
  if (state.colorAnswers.empty()) {
    if (state.strict) Fail("unexpected colour picker " + Quoted(title) + "; it was cancelled");
    return std::nullopt;
  }
  std::optional<Gfx::Color> answer = state.colorAnswers.front();
  state.colorAnswers.pop_front();
  return answer;
}

void HelpShown(const QN::UniString& anchor) { GetState().helpAnchors.push_back(anchor); }

void Beeped(short sound) { GetState().beeps.push_back(sound); }

}  // namespace Hooks

}  // namespace VX::Testing
