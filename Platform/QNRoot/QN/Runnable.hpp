#pragma once

namespace QN {

// A unit of work for threads, executors, the message loop and timers. Run it through a RunnableTask, which
// owns it.
//
// Thread rules: one thread at a time. Run is called on whichever thread runs the task; the runnable decides
// what it shares.
class Runnable {
 public:
  virtual ~Runnable() = default;
  virtual void Run() = 0;

 protected:
  Runnable() = default;
  Runnable(const Runnable&) = default;
  Runnable& operator=(const Runnable&) = default;
};

}  // namespace QN
