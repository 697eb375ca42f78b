#pragma once

#include <cstddef>

namespace VX {

// The steps of the dialog library's event loop, shared by the modal loops and the test driver. Not for use
// outside the dialog library.
//
// Thread rules: user-interface thread only.
class EventLoop {
 public:
  // Runs the posted tasks and due timers of QN::MessageLoop and the close requests posted to modeless
  // panels; returns how many ran.
  static size_t Pump();
  // Delivers UserItemUpdate to every shown user item that asked for a redraw.
  static void DeliverUpdates();
  // Sends PanelIdle to every open panel that enabled idle events.
  static void SendIdle();
  // Sleeps a moment of real time (1 ms) while there is nothing to do.
  static void Rest();
};

}  // namespace VX
