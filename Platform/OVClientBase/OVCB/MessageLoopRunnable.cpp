#include <OVCB/MessageLoopRunnable.hpp>

#include <QN/MessageLoop.hpp>
#include <QN/Thread.hpp>

namespace OVCB {

void MessageLoopRunnable::Run() {
  if (task_.IsEmpty()) return;
  if (QN::Thread::IsMain()) {
    task_.Run();
    return;
  }
  QN::MessageLoop& loop = QN::MessageLoop::GetInstance();
  if (loop.Post(task_)) return;
  // Refused while runnable processing is off: the loop's deferred work is never refused and still runs on
  // its thread at the next pump.
  loop.PostDeletion([task = task_] { task.Run(); });
}

}  // namespace OVCB
