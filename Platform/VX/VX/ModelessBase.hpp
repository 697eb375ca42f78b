#pragma once

#include <cstdint>

#include <VX/Dialog.hpp>

namespace VX {

// A dialog that stays open beside the others: Show opens it (PanelOpened) the first time, a close request
// that its observers accept hides and closes it (PanelClosed). It handles its events whenever the
// user-interface thread pumps (a modal loop, the host's loop or the test driver).
//
// Thread rules: user-interface thread only.
class ModelessBase : public Dialog {
 public:
  void Show();
  void Hide();
  bool IsVisible() const override { return IsOpen() && shown_; }
  void BeginEventProcessing() { processing_ = true; }
  void EndEventProcessing() { processing_ = false; }
  bool IsEventProcessing() const { return processing_; }

  // Asks for a close at once; returns whether it was accepted (then the panel is hidden and closed).
  bool SendCloseRequest(short response);
  // Asks for a close at the next pump.
  void PostCloseRequest(short response);

  // For the dialog library: handles the close requests posted to modeless panels; returns how many.
  static size_t HandlePostedCloseRequests();

 protected:
  ModelessBase(PanelKind kind, int64_t module, ResourceId id) : Dialog(kind, module, id) {}

 private:
  bool shown_ = false;
  bool processing_ = false;
};

}  // namespace VX
