/*
 * Hands the delete to the message loop as a posted task that carries just the raw pointer.
 */
#include <QN/GarbageCollector.hpp>

#include <QN/DisposableObject.hpp>
#include <QN/MessageLoop.hpp>

namespace QN {

GarbageCollector defaultGarbageCollector;

void GarbageCollector::Collect(DisposableObject* object) {
  if (object == nullptr) return;
  MessageLoop::GetInstance().PostDeletion([object] { delete object; });
}

}  // namespace QN
