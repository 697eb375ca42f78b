#include <OVCB/Timer.hpp>

#include <utility>

namespace OVCB::Inner {

Timer::Timer(int64_t intervalMs, QN::RunnableTask task, bool start) : intervalMs_(intervalMs), task_(std::move(task)) {
  if (start) Restart();
}

Timer::~Timer() { Stop(); }

void Timer::Restart() {
  Stop();
  // The loop forgets a one-shot timer once it ran; the tick clears the id first so that IsRunning tells the
  // truth inside the task and a Restart from it arms a fresh timer.
  id_ = QN::MessageLoop::GetInstance().StartTimer(intervalMs_, QN::RunnableTask::FromFunction([this] {
                                                    id_ = 0;
                                                    task_.Run();
                                                  }),
                                                  false);
}

void Timer::Stop() {
  if (id_ == 0) return;
  QN::MessageLoop::GetInstance().StopTimer(id_);
  id_ = 0;
}

}  // namespace OVCB::Inner
