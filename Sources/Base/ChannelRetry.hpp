#pragma once

#include <QN/Exceptions.hpp>
#include <QN/Thread.hpp>

namespace OVC::Inner {

// Makes a channel on a settings file that another process may be replacing at that moment: up to 10 calls of
// `create`, with an interruptible pause of 100 ms (clock time) after each one that gave null. Null when every
// attempt failed or the thread was interrupted during a pause.
template <typename Channel, typename Create>
Channel* CreateChannelWithRetries(Create create) {
  constexpr int kAttempts = 10;
  constexpr int32_t kPauseMs = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (Channel* channel = create()) return channel;
    try {
      QN::Thread::Sleep(kPauseMs);
    } catch (const QN::InterruptedException&) {
      return nullptr;
    }
  }
  return nullptr;
}

}  // namespace OVC::Inner
