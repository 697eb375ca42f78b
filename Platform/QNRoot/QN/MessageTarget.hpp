#pragma once

#include <cstdint>

namespace QN {

// A receiver of the user-interface thread's messages. Of it only the state guard is in use here.
class MessageTarget {
 public:
  // Marks the span in which a window is in a message state (the waiting dialog: from opening to closing).
  // Without a native message queue there is nothing to hold back; the guard keeps the state for whoever asks.
  //
  // Thread rules: user-interface thread only. Used by its window.
  class StateGuard {
   public:
    void Init(int32_t state) {
      state_ = state;
      active_ = true;
    }
    void Finish() {
      state_ = 0;
      active_ = false;
    }
    bool IsActive() const { return active_; }
    int32_t GetState() const { return state_; }

   private:
    int32_t state_ = 0;
    bool active_ = false;
  };
};

}  // namespace QN
