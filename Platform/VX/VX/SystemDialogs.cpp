/*
 * Passes the colour picker, help requests and beeps to the testing hooks instead of showing
 * anything, and serves the process-wide settings. The edit delay lives here in an atomic, while
 * the runnable-processing switch is kept by the one message loop instance.
 */
#include <VX/SystemDialogs.hpp>

#include <atomic>

#include <QN/MessageLoop.hpp>
#include <QN/ThreadChecker.hpp>
#include <VX/EventLoop.hpp>
#include <VX/Testing/Hooks.hpp>

namespace {

std::atomic<int32_t> editUpdateDelay{500};

}  // namespace

namespace VX {

bool GetColor(const QN::UniString& title, const Gfx::Color& initial, Gfx::Color* chosen) {
  QN_CHECK_USER_INTERFACE_THREAD();
  // The loop is pumped before the hook is asked, so work already waiting runs first. An empty
  // answer means cancelled: the result is false and `chosen` stays untouched.
  EventLoop::Pump();
  std::optional<Gfx::Color> answer = Testing::Hooks::ColorDialogShown(title, initial);
  if (!answer) return false;
  if (chosen != nullptr) *chosen = *answer;
  return true;
}

}  // namespace VX

void VXShowContextHelpWithAnchor(int32_t, int32_t, const QN::UniString& anchor) {
  QN_CHECK_USER_INTERFACE_THREAD();
  VX::Testing::Hooks::HelpShown(anchor);
}

void OUBeep(short sound) { VX::Testing::Hooks::Beeped(sound); }

int32_t VXGetEditUpdateDelay() { return editUpdateDelay.load(); }

void VXSetEditUpdateDelay(int32_t milliseconds) { editUpdateDelay.store(milliseconds); }

bool VXIsRunnableMessageProcessingEnabled() { return QN::MessageLoop::GetInstance().IsRunnableProcessingEnabled(); }

void VXEnableRunnableMessageProcessing() { QN::MessageLoop::GetInstance().SetRunnableProcessingEnabled(true); }

void VXDisableRunnableMessageProcessing() { QN::MessageLoop::GetInstance().SetRunnableProcessingEnabled(false); }
