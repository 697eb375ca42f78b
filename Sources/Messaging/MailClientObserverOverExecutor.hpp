#pragma once

#include <OVCB/Identified.hpp>
#include <QN/Executor.hpp>

#include "Messaging/MailClientObserver.hpp"

namespace OVC {

// A message list observer whose list-changed notification is delivered on an executor of its choice (in
// practice the user-interface message loop), and only while the observer still exists: the notification
// is re-posted as a task that carries the observer's identity and does nothing once the observer is gone.
// NewMailExists is not moved: it arrives on the thread that raised it.
//
// A derived class overrides _MailListChanged and, to get the executor delivery, calls this class's
// _MailListChanged from its override; the delivery then reaches _MailListChangedFromExecutor.
//
// Thread rules: any thread. The executor slot runs on the executor's thread. REQUIRES: the executor is set
// (constructor or SetExecutor) before a notification can arrive and outlives every task posted to it; the
// observer is destroyed on the thread that runs the executor's tasks.
class MailClientObserverOverExecutor : public MailClientObserver, public OVCB::Identified {
 protected:
  explicit MailClientObserverOverExecutor(QN::Executor* executor = nullptr);
  ~MailClientObserverOverExecutor() override;

  void SetExecutor(QN::Executor* executor) { executor_ = executor; }

  // Re-posts the notification; drops it when the executor is cancelled. Without an executor it throws
  // QN::NullReferenceException "Null reference.". Still abstract: derived classes
  // must decide whether they want the executor delivery.
  void _MailListChanged(VM, MailClient& client) override = 0;
  virtual void _MailListChangedFromExecutor(VM, MailClient& client) = 0;

 private:
  class MailListChangedFromExecutor;

  QN::Executor* executor_;
};

}  // namespace OVC
