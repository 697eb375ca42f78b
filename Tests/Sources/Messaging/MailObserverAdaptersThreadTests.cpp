/*
 * Checks that the two observer adapters move notifications from the raising thread to an executor.
 * Recording observers derive from the adapters and write what reaches them into lists that a test
 * owns. A test raises notifications, often on a worker thread it joins, then pumps the message
 * loop on its own thread and reads the lists. Counting and cancelled executors show that nothing
 * is handed over after cancellation.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <QN/MessageLoop.hpp>
#include <QN/MessageLoopExecutor.hpp>
#include <QN/PooledExecutor.hpp>

#include "Messaging/MailClient.hpp"
#include "Messaging/MailClientActionResultObserverOverExecutor.hpp"
#include "Messaging/MailClientObserverOverExecutor.hpp"

namespace {

using OVC::ClientMail;
using IdList = OVC::MailClientActionResultObserver::IdList;

// What a result observer saw on its executor, and on which thread.
struct Delivery {
  ClientMail mail;
  // For a send these are the ids reported as failed; for a delete, the ids passed with the result.
  IdList ids;
  int error = 0;
  std::thread::id thread;
};

// What the observers saw, kept outside them so that a test can look after the observer is gone.
struct Deliveries {
  // Observers hold references to these vectors, so a test declares its Deliveries before the
  // observer, which then goes first.
  std::vector<Delivery> sends;
  std::vector<Delivery> deletes;
  std::vector<OVC::MailClient*> listChanged;
};

class AdaptedResultObserver : public OVC::MailClientActionResultObserverOverExecutor {
 public:
  AdaptedResultObserver(QN::Executor* executor, Deliveries& seen)
      : MailClientActionResultObserverOverExecutor(executor), sends(seen.sends), deletes(seen.deletes) {}
  ~AdaptedResultObserver() override = default;

  std::vector<Delivery>& sends;
  std::vector<Delivery>& deletes;

 protected:
  void _SendMailCompletedFromExecutor(VM, const ClientMail& mail, const IdList& failed, int error) override {
    sends.push_back({mail, failed, error, std::this_thread::get_id()});
  }
  void _DeleteMailCompletedFromExecutor(VM, const IdList& ids, int error) override {
    // A delete result carries no message, so an empty one fills the slot and only ids, error and
    // thread mean anything here.
    deletes.push_back({ClientMail(), ids, error, std::this_thread::get_id()});
  }
};

// An executor that only counts what it is handed.
class CountingExecutor : public QN::Executor {
 public:
  // Counts without running the task and without looking at the cancelled flag. A count of zero
  // therefore shows that the adapter itself held the task back.
  bool Execute(const QN::RunnableTask&) override {
    ++handed;
    return true;
  }
  bool IsCanceled() const override { return cancelled; }

  std::atomic<int> handed{0};
  bool cancelled = false;
};

void PumpMessageLoop() { QN::MessageLoop::GetInstance().Pump(); }

TEST(MailClientActionResultObserverOverExecutor, AResultRaisedOnAWorkerArrivesOnTheExecutorWithItsOwnCopies) {
  QN::MessageLoopExecutor loop;
  Deliveries seen;
  AdaptedResultObserver observer(&loop, seen);
  std::thread worker([&] {
    // Held on the heap and freed when the lambda ends, before the loop is pumped, so a delivery
    // that kept references instead of copies could not pass the checks below.
    auto mail = std::make_unique<ClientMail>();
    mail->SetId("M-1");
    mail->SetBodyText("sent");
    auto failed = std::make_unique<IdList>(IdList{"ghost"});
    OVC::MailClientActionResultObserver& asResult = observer;
    asResult.SendMailCompleted(*mail, *failed, 0);
    asResult.DeleteMailCompleted(IdList{"M-2", "M-3"}, -7003);
    // The caller's message and list go as soon as the notification returns.
  });
  // Joining first orders the worker's notifications before the checks: the lists are still empty
  // because the tasks wait in the loop, not because the worker has yet to run.
  worker.join();
  EXPECT_TRUE(observer.sends.empty()) << "nothing runs on the raising thread";
  PumpMessageLoop();
  ASSERT_EQ(observer.sends.size(), 1u);
  EXPECT_EQ(observer.sends[0].mail.GetId(), "M-1");
  EXPECT_EQ(observer.sends[0].mail.GetBodyText(), "sent");
  EXPECT_EQ(observer.sends[0].ids, IdList({"ghost"}));
  // The thread that pumps the loop is the one that runs the task, here the test's own.
  EXPECT_EQ(observer.sends[0].thread, std::this_thread::get_id());
  ASSERT_EQ(observer.deletes.size(), 1u);
  EXPECT_EQ(observer.deletes[0].ids, IdList({"M-2", "M-3"}));
  EXPECT_EQ(observer.deletes[0].error, -7003);
}

TEST(MailClientActionResultObserverOverExecutor, AnObserverDestroyedBeforeItsTaskRunsIsNotCalled) {
  QN::MessageLoopExecutor loop;
  Deliveries seen;
  auto observer = std::make_unique<AdaptedResultObserver>(&loop, seen);
  std::thread worker([&] {
    static_cast<OVC::MailClientActionResultObserver&>(*observer).SendMailCompleted(ClientMail(), IdList(), 0);
    static_cast<OVC::MailClientActionResultObserver&>(*observer).DeleteMailCompleted(IdList(), 0);
  });
  worker.join();
  // Goes after the tasks are queued but before they run; the lists in seen stay readable.
  observer.reset();
  // One task for each of the two notifications. Destroying the observer does not take them out of
  // the queue: they run and find nobody to call.
  EXPECT_GE(QN::MessageLoop::GetInstance().Pump(), 2u) << "the tasks were queued";
  EXPECT_TRUE(seen.sends.empty());
  EXPECT_TRUE(seen.deletes.empty());
}

TEST(MailClientActionResultObserverOverExecutor, ACancelledExecutorGetsNothing) {
  CountingExecutor executor;
  executor.cancelled = true;
  Deliveries seen;
  AdaptedResultObserver observer(&executor, seen);
  OVC::MailClientActionResultObserver& asResult = observer;
  asResult.SendMailCompleted(ClientMail(), IdList(), 0);
  asResult.DeleteMailCompleted(IdList(), 0);
  EXPECT_EQ(executor.handed.load(), 0);

  // The same rule with a real pool, cancelled before the observer is even made.
  QN::PooledExecutor pool(1, 1, 300000);
  pool.Cancel();
  AdaptedResultObserver onPool(&pool, seen);
  static_cast<OVC::MailClientActionResultObserver&>(onPool).SendMailCompleted(ClientMail(), IdList(), 0);
  // Waits for the pool to end before reading the list, so a late delivery could not slip in after
  // the check.
  pool.WaitTermination();
  EXPECT_TRUE(seen.sends.empty());
}

class AdaptedListObserver : public OVC::MailClientObserverOverExecutor {
 public:
  AdaptedListObserver(QN::Executor* executor, Deliveries& seen, bool wantsExecutorDelivery)
      : MailClientObserverOverExecutor(executor),
        listChanged(seen.listChanged),
        wantsExecutorDelivery_(wantsExecutorDelivery) {}
  ~AdaptedListObserver() override = default;

  // Overrides the notification itself, so it runs at once on the raising thread, without the
  // executor.
  void NewMailExists(OVC::MailClient&, MailArrayRef mails, RefreshMailListReason::Value reason) override {
    newMail.push_back({mails->GetSize(), reason});
  }

  // Belongs to the observer, unlike listChanged, and so can be read only while the observer lives.
  std::vector<std::pair<size_t, RefreshMailListReason::Value>> newMail;
  std::vector<OVC::MailClient*>& listChanged;

 protected:
  void _MailListChanged(VM, OVC::MailClient& client) override {
    // The base body is what queues the later delivery. With the flag false it is skipped, and
    // _MailListChangedFromExecutor is not reached for that notification.
    if (wantsExecutorDelivery_) MailClientObserverOverExecutor::_MailListChanged(vm, client);
  }
  void _MailListChangedFromExecutor(VM, OVC::MailClient& client) override { listChanged.push_back(&client); }

 private:
  bool wantsExecutorDelivery_;
};

// The message client is only named by the notifications, never used by the adapter. The list task delivers
// only while the client it names is the live one: this one stands as the live client while a test runs.
OVC::MailClient& SomeMailClient() {
  // Static, so each call gives the same address and the tests can compare pointers. No MailClient
  // is constructed in it: only the address may be used, never a member.
  alignas(std::max_align_t) static unsigned char storage[64];
  return *reinterpret_cast<OVC::MailClient*>(storage);
}
// Sets the live client for a scope. It ends by storing null, not the earlier value, so two of
// these must not be nested.
class SomeMailClientLive {
 public:
  SomeMailClientLive() { OVC::MailClient::m_instance.store(&SomeMailClient()); }
  ~SomeMailClientLive() { OVC::MailClient::m_instance.store(nullptr); }
};

TEST(MailClientObserverOverExecutor, NewMailArrivesAtOnceAndTheListChangeLaterOnTheExecutor) {
  SomeMailClientLive live;
  QN::MessageLoopExecutor loop;
  Deliveries seen;
  Deliveries seenByRefusing;
  AdaptedListObserver observer(&loop, seen, /*wantsExecutorDelivery=*/true);
  AdaptedListObserver refusing(&loop, seenByRefusing, /*wantsExecutorDelivery=*/false);
  auto mails = QN::MakeRef<OVC::MailClientObserver::MailArray>();
  mails->Push(QN::MakeRef<ClientMail>());
  for (AdaptedListObserver* each : {&observer, &refusing}) {
    each->NewMailExists(SomeMailClient(), mails, OVC::MailClientObserver::RefreshMailListReason::ServerSignal);
    each->MailListChanged(SomeMailClient());
  }
  ASSERT_EQ(observer.newMail.size(), 1u);
  EXPECT_EQ(observer.newMail[0].first, 1u);
  // Raised on the very thread that pumps, yet still not delivered: the list change waits for the
  // loop even then.
  EXPECT_TRUE(observer.listChanged.empty());
  PumpMessageLoop();
  EXPECT_EQ(observer.listChanged, std::vector<OVC::MailClient*>{&SomeMailClient()});
  EXPECT_TRUE(refusing.listChanged.empty()) << "an override that skips the adapter's body gets no delivery";
}

TEST(MailClientObserverOverExecutor, AnObserverDestroyedBeforeItsTaskRunsIsNotCalled) {
  // With the client live, an empty list at the end can come only from the observer being gone, not
  // from the task's check of the client.
  SomeMailClientLive live;
  QN::MessageLoopExecutor loop;
  Deliveries seen;
  auto observer = std::make_unique<AdaptedListObserver>(&loop, seen, true);
  std::thread worker([&] { observer->MailListChanged(SomeMailClient()); });
  worker.join();
  observer.reset();
  EXPECT_EQ(QN::MessageLoop::GetInstance().Pump(), 1u) << "the task was queued";
  EXPECT_TRUE(seen.listChanged.empty());
}

TEST(MailClientObserverOverExecutor, ACancelledExecutorGetsNothing) {
  CountingExecutor executor;
  executor.cancelled = true;
  Deliveries seen;
  AdaptedListObserver observer(&executor, seen, true);
  // No client stands as live here, so the proof is the executor's count, not the absence of a
  // delivery.
  observer.MailListChanged(SomeMailClient());
  EXPECT_EQ(executor.handed.load(), 0);
}

}  // namespace
