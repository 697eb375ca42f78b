#pragma once

#include <QN/MessageLoop.hpp>
#include <QN/MessageLoopExecutor.hpp>

namespace OVCB {

// The low-priority executor of the user-interface message loop: its tasks run on the user-interface
// thread after the loop's normal tasks. Refused (task dropped) while the loop cannot run tasks.
//
// Thread rules: any thread.
class LowMessageLoopExecutor : public QN::MessageLoopExecutor {
 public:
  LowMessageLoopExecutor() : QN::MessageLoopExecutor(QN::MessageLoop::Priority::Low) {}
};

}  // namespace OVCB
