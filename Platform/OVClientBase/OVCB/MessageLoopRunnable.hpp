#pragma once

#include <QN/Runnable.hpp>
#include <QN/RunnableTask.hpp>

namespace OVCB {

// Gets a task run on the user-interface thread: Run() hands the wrapped task to the message loop (or runs it
// at once when called on that thread). The task always runs, also while the loop refuses ordinary tasks,
// because whoever waits for it (a request's response, a timer tick) must hear of it.
//
// Thread rules: any thread.
class MessageLoopRunnable : public QN::Runnable {
 public:
  explicit MessageLoopRunnable(QN::RunnableTask task) : task_(std::move(task)) {}

  void Run() override;

 private:
  QN::RunnableTask task_;
};

}  // namespace OVCB
