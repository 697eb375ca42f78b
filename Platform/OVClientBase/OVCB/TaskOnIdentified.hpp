#pragma once

#include <cstdint>

#include <OVCB/Identified.hpp>
#include <QN/Runnable.hpp>

namespace OVCB {

// A task for one identified object: Run() does the task's work (RunOnTarget) only while the target still
// exists, and nothing once it is gone.
//
// Thread rules: one thread at a time. Run it on the thread that destroys the target (normally the
// user-interface thread).
template <typename T>
class TaskOnIdentified : public QN::Runnable {
 public:
  // REQUIRES: `target` derives from Identified.
  explicit TaskOnIdentified(T* target) : target_(target), identity_(target->GetIdentity()) {}
  // For a task made on another thread than the target's, which must not read the target: `identity` is the
  // target's, taken on its own thread.
  TaskOnIdentified(T* target, uint64_t identity) : target_(target), identity_(identity) {}

  void Run() final {
    if (Identified::InstanceExist(identity_)) RunOnTarget(*target_);
  }

  uint64_t GetTargetIdentity() const { return identity_; }

 protected:
  virtual void RunOnTarget(T& target) = 0;

 private:
  T* target_;
  uint64_t identity_;
};

}  // namespace OVCB
