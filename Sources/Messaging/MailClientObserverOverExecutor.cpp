#include "Messaging/MailClientObserverOverExecutor.hpp"

#include <OVCB/TaskOnIdentified.hpp>

#include "Messaging/MailClient.hpp"

namespace OVC {

// Delivers one list-changed notification while the adapter lives and the message client it names is still
// the live one: a notification left in the loop after its client was destroyed names nothing any more.
class MailClientObserverOverExecutor::MailListChangedFromExecutor
    : public OVCB::TaskOnIdentified<MailClientObserverOverExecutor> {
 public:
  MailListChangedFromExecutor(MailClientObserverOverExecutor* adapter, MailClient* client)
      : TaskOnIdentified(adapter), client_(client) {}

 protected:
  void RunOnTarget(MailClientObserverOverExecutor& adapter) override {
    if (MailClient::m_instance.load() == client_) adapter._MailListChangedFromExecutor(vm, *client_);
  }

 private:
  MailClient* client_;
};

MailClientObserverOverExecutor::MailClientObserverOverExecutor(QN::Executor* executor) : executor_(executor) {}

MailClientObserverOverExecutor::~MailClientObserverOverExecutor() {
  ToDestroy();
  DetachFromAllSources();
}

void MailClientObserverOverExecutor::_MailListChanged(VM, MailClient& client) {
  if (executor_ == nullptr) QN_THROW(QN::NullReferenceException, "Null reference.");
  if (executor_->IsCanceled()) return;
  executor_->Execute(QN::RunnableTask(new MailListChangedFromExecutor(this, &client)));
}

}  // namespace OVC
