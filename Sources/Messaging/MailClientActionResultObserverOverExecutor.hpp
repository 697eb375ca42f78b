#pragma once

#include <OVCB/Identified.hpp>
#include <QN/Executor.hpp>

#include "Messaging/MailClientActionResultObserver.hpp"

namespace OVC {

// A send and delete result observer whose notifications are delivered on an executor of its choice (in
// practice the user-interface message loop), and only while the observer still exists. Each notification is
// re-posted as a task holding its own copies of the message and lists, so the caller's may go as soon as the
// notification returns; a cancelled executor drops it and queues nothing.
//
// Thread rules: any thread. The executor slots run on the executor's thread. REQUIRES: the executor is set
// (constructor or SetExecutor) before the observer is handed to a request and outlives every task posted
// to it; the observer is destroyed on the thread that runs the executor's tasks.
class MailClientActionResultObserverOverExecutor : public MailClientActionResultObserver, public OVCB::Identified {
 public:
  enum VM : int32_t { vm = 0 };

 protected:
  explicit MailClientActionResultObserverOverExecutor(QN::Executor* executor = nullptr);
  ~MailClientActionResultObserverOverExecutor() override;

  void SetExecutor(QN::Executor* executor) { executor_ = executor; }

  // Re-post; without an executor they throw QN::NullReferenceException "Null reference.".
  void _SendMailCompleted(MailClientActionResultObserver::VM, const ClientMail& mail, const IdList& failedRecipients,
                          int error) override;
  void _DeleteMailCompleted(MailClientActionResultObserver::VM, const IdList& mailIds, int error) override;

  virtual void _SendMailCompletedFromExecutor(VM, const ClientMail& mail, const IdList& failedRecipients,
                                              int error) = 0;
  virtual void _DeleteMailCompletedFromExecutor(VM, const IdList& mailIds, int error) = 0;

 private:
  class SendMailCompletedFromExecutor;
  class DeleteMailCompletedFromExecutor;

  // Hands the task to the executor unless it is cancelled.
  void Post(QN::Runnable* task);

  QN::Executor* executor_;
};

}  // namespace OVC
