/*
 * Disposal notifies the handler, then gives up the object.
 */
#include <QN/DisposableObject.hpp>

namespace QN {

void DisposableObject::Dispose() {
  if (disposed_) return;
  // Set before the handler runs, so a nested Dispose returns at once.
  disposed_ = true;
  if (DisposeHandler* handler = handler_) {
    handler_ = nullptr;
    handler->DisposeRequested(*this);
  }
  if (disposer_ != nullptr) {
    disposer_->Collect(this);
  } else {
    delete this;
  }
}

}  // namespace QN
