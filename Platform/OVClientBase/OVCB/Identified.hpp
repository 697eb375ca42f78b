#pragma once

#include <cstdint>

namespace OVCB {

// Gives an object a process-unique identity (never reused, never 0) that tasks posted for it carry, so that
// a task can tell whether its target still exists before it touches it (InstanceExist).
//
// Thread rules: any thread. A target is destroyed on the thread that runs its tasks (the user-interface
// thread), where the answer of InstanceExist cannot change while a task runs.
class Identified {
 public:
  Identified();
  virtual ~Identified();
  Identified(const Identified&);             // a copy is another object: it gets its own identity
  Identified& operator=(const Identified&);  // keeps this object's identity

  uint64_t GetIdentity() const { return identity_; }
  // Whether the object with this identity exists and has not begun to be destroyed.
  static bool InstanceExist(uint64_t identity);

 protected:
  // Withdraws the identity at the start of destruction, before the rest of the object goes, so that tasks
  // that run meanwhile find it gone. Called again by the destructor harmlessly.
  void ToDestroy();

 private:
  uint64_t identity_;
};

}  // namespace OVCB
