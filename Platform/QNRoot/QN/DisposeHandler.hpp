#pragma once

namespace QN {

class DisposableObject;

// Told when an object it manages asks to be disposed, before the object goes to its disposer: the handler
// forgets the object there (it is deleted later).
class DisposeHandler {
 public:
  virtual ~DisposeHandler() = default;
  virtual void DisposeRequested(DisposableObject& object) = 0;

 protected:
  DisposeHandler() = default;
  DisposeHandler(const DisposeHandler&) = default;
  DisposeHandler& operator=(const DisposeHandler&) = default;
};

}  // namespace QN
