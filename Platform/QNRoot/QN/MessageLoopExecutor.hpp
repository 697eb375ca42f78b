#pragma once

#include <QN/Executor.hpp>
#include <QN/MessageLoop.hpp>

namespace QN {

// An executor over the process-wide message loop: its tasks run on the user-interface thread. Cheap to make;
// every instance posts to the same loop, at the priority it was made with (the client-base library's
// low-priority executor uses MessageLoop::Priority::Low).
//
// Thread rules: thread-safe; tasks may be handed over from any thread.
class MessageLoopExecutor : public Executor {
 public:
  explicit MessageLoopExecutor(MessageLoop::Priority priority = MessageLoop::Priority::Normal) : priority_(priority) {}

  // Refused (false, task dropped) while the loop cannot run tasks.
  bool Execute(const RunnableTask& task) override { return MessageLoop::GetInstance().Post(task, priority_); }
  // The loop is never cancelled.
  bool IsCanceled() const override { return false; }
  // Whether the loop takes tasks at this moment.
  bool CanExecuteTask() const { return MessageLoop::GetInstance().CanExecuteTask(); }

 private:
  MessageLoop::Priority priority_;
};

}  // namespace QN
