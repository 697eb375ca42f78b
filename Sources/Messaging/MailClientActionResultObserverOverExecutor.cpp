/*
 * Moves a send or delete result from the thread that reports it to the executor's thread. Each
 * override wraps its arguments in a task, Post hands that over, and RunOnTarget later calls the
 * matching executor slot on the adapter. An error code passes through unchanged, so -7003 reaches
 * the slot as -7003.
 */
#include "Messaging/MailClientActionResultObserverOverExecutor.hpp"

#include <memory>

#include <OVCB/TaskOnIdentified.hpp>

namespace OVC {

using Adapter = MailClientActionResultObserverOverExecutor;

class Adapter::SendMailCompletedFromExecutor : public OVCB::TaskOnIdentified<Adapter> {
 public:
  SendMailCompletedFromExecutor(Adapter* adapter, const ClientMail& mail, const IdList& failedRecipients, int error)
      : TaskOnIdentified(adapter), mail_(mail), failedRecipients_(failedRecipients), error_(error) {}

 protected:
  void RunOnTarget(Adapter& adapter) override {
    adapter._SendMailCompletedFromExecutor(Adapter::vm, mail_, failedRecipients_, error_);
  }

 private:
  ClientMail mail_;
  IdList failedRecipients_;
  int error_;
};

class Adapter::DeleteMailCompletedFromExecutor : public OVCB::TaskOnIdentified<Adapter> {
 public:
  DeleteMailCompletedFromExecutor(Adapter* adapter, const IdList& mailIds, int error)
      : TaskOnIdentified(adapter), mailIds_(mailIds), error_(error) {}

 protected:
  void RunOnTarget(Adapter& adapter) override {
    adapter._DeleteMailCompletedFromExecutor(Adapter::vm, mailIds_, error_);
  }

 private:
  IdList mailIds_;
  int error_;
};

Adapter::MailClientActionResultObserverOverExecutor(QN::Executor* executor) : executor_(executor) {}

Adapter::~MailClientActionResultObserverOverExecutor() {
  // Done in this body because the Identified and observer bases are still whole here, though the
  // derived class's members are already gone.
  ToDestroy();
  DetachFromAllSources();
}

// The tag type is qualified because plain VM would name this class's own enum, and the signature
// would then override nothing.
void Adapter::_SendMailCompleted(MailClientActionResultObserver::VM, const ClientMail& mail,
                                 const IdList& failedRecipients, int error) {
  Post(new SendMailCompletedFromExecutor(this, mail, failedRecipients, error));
}

void Adapter::_DeleteMailCompleted(MailClientActionResultObserver::VM, const IdList& mailIds, int error) {
  Post(new DeleteMailCompletedFromExecutor(this, mailIds, error));
}

void Adapter::Post(QN::Runnable* task) {
  // Wrapped ahead of the checks, so the task has an owner on the throw and on the early return
  // too.
  QN::RunnableTask owned(task);
  if (executor_ == nullptr) QN_THROW(QN::NullReferenceException, "Null reference.");
  if (executor_->IsCanceled()) return;
  executor_->Execute(owned);
}

}  // namespace OVC
