#pragma once

#include <cstdint>
#include <deque>

#include <VX/Dialog.hpp>

namespace VX {

// A dialog run modally: Invoke opens it (PanelOpened) and runs a nested loop on the user-interface thread
// that handles its close requests, runs posted tasks and timers (QN::MessageLoop), draws user items that
// asked for it and sends idle events to the open panels that enabled them, until a close request is
// accepted (PanelCloseRequested); then the dialog closes (PanelClosed) and Invoke returns. Dialogs opened
// from inside the loop nest.
//
// Without a screen nobody clicks: the test driver (VX::Testing) acts for the user, from the script queued
// for the dialog, which runs right after PanelOpened.
//
// Thread rules: user-interface thread only. Debug builds abort on other threads.
class ModalDialog : public Dialog {
 public:
  ModalDialog(int64_t module, ResourceId id) : Dialog(PanelKind::Modal, module, id) {}
  ~ModalDialog() override;

  // Runs the dialog; true when it was closed with accept (response 1). A dialog that is not valid is not
  // shown and returns false.
  bool Invoke();
  // The response of the close that ended the last run (0 before).
  short GetResponse() const { return response_; }
  bool IsRunning() const { return running_; }

  // Asks for a close with `response` (1 accept, 2 cancel); the modal loop handles it after the current event.
  void PostCloseRequest(short response);
  // Asks for a close at once; returns whether it was accepted. Only while running.
  bool SendCloseRequest(short response);

  // The innermost running modal dialog, or null.
  static ModalDialog* GetInnermost();

 protected:
  // A dialog whose layout is made at run time.
  ModalDialog(const DialogResource& layout, int64_t module) : Dialog(layout, module) {}

 private:
  void RunLoop();
  bool HandleCloseRequest();

  std::deque<short> closeRequests_;
  short response_ = 0;
  bool running_ = false;
  bool closing_ = false;
};

}  // namespace VX
