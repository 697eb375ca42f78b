#pragma once

#include <QN/DisposeHandler.hpp>
#include <QN/GarbageCollector.hpp>

namespace QN {

// An object that is deleted some time after it asks to go: Dispose tells its dispose handler (which forgets
// it), then hands it to its disposer, which deletes it later; without a disposer it is deleted at once.
// Disposing twice does nothing the second time.
//
// Thread rules: user-interface thread only.
class DisposableObject {
 public:
  virtual ~DisposableObject() = default;

  void SetDisposer(GarbageCollector* disposer) { disposer_ = disposer; }
  GarbageCollector* GetDisposer() const { return disposer_; }
  void SetDisposeHandler(DisposeHandler* handler) { handler_ = handler; }
  DisposeHandler* GetDisposeHandler() const { return handler_; }
  bool IsDisposed() const { return disposed_; }

  // The object may be deleted by the time this returns (when it has no disposer).
  void Dispose();

 protected:
  DisposableObject() = default;
  DisposableObject(const DisposableObject&) {}
  DisposableObject& operator=(const DisposableObject&) { return *this; }

 private:
  GarbageCollector* disposer_ = nullptr;
  DisposeHandler* handler_ = nullptr;
  bool disposed_ = false;
};

}  // namespace QN
