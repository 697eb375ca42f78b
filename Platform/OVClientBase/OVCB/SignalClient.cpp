/*
 * Carries server signals and presence changes to observers on a thread of the client's own. The
 * world's subscription and PresenceRelay push items into a shared queue; DeliveryTask pops them
 * one at a time and passes presence states to the presence service and signals to Deliver. A
 * members-changed signal first runs FeedMemberPresence, which compares the server's sessions with
 * the logins seen last. The constructor starts the thread last, and the destructor cuts off both
 * sources before it stops the queue and joins.
 */
#include <OVCB/SignalClient.hpp>

#include <deque>
#include <optional>
#include <set>
#include <utility>

#include <OVCB/Locations.hpp>
#include <QN/Condition.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Runnable.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/Synchronized.hpp>
#include <ServerSim/World.hpp>

namespace OVCB {

// What the delivery thread hands on, in order: server signals and presence states. Shared with the world's
// subscription, which may still push after the client is gone.
class SignalClient::DeliveryQueue {
 public:
  // The kind decides how value is read: as a signal number or as a presence state.
  struct Item {
    enum class Kind { Signal, Presence } kind;
    int32_t value;
  };

  void Push(Item item) QN_EXCLUDES(lock_) {
    QN::Synchronized hold(lock_);
    if (stopped_) return;
    items_.push_back(item);
    ready_.NotifyAll();
  }
  // The next item; none once stopped. Waits while there is nothing to hand on.
  std::optional<Item> Pop() QN_EXCLUDES(lock_) {
    QN::Synchronized hold(lock_);
    while (items_.empty() && !stopped_) ready_.Wait();
    // Tested before the items are, so stopping wins over anything still queued.
    if (stopped_) return std::nullopt;
    Item item = items_.front();
    items_.pop_front();
    return item;
  }
  void Stop() QN_EXCLUDES(lock_) {
    QN::Synchronized hold(lock_);
    stopped_ = true;
    items_.clear();
    ready_.NotifyAll();
  }

 private:
  QN::Lock lock_;
  QN::Condition ready_{lock_};
  std::deque<Item> items_ QN_GUARDED_BY(lock_);
  bool stopped_ QN_GUARDED_BY(lock_) = false;
};

// Queues every presence change for the delivery thread.
class SignalClient::PresenceRelay : public PresenceServiceObserver {
 public:
  explicit PresenceRelay(std::shared_ptr<DeliveryQueue> queue) : queue_(std::move(queue)) {}

 protected:
  // Runs on the thread that called SetState and only queues, so ServiceStateChanged follows from
  // the delivery thread, in line with the signals.
  void _PrimaryServiceStateChanged(VM, int32_t state) override {
    queue_->Push({DeliveryQueue::Item::Kind::Presence, state});
  }

 private:
  std::shared_ptr<DeliveryQueue> queue_;
};

class SignalClient::DeliveryTask : public QN::Runnable {
 public:
  explicit DeliveryTask(SignalClient& client) : client_(client) {}

  void Run() override {
    try {
      while (std::optional<DeliveryQueue::Item> item = client_.queue_->Pop()) {
        if (item->kind == DeliveryQueue::Item::Kind::Presence) {
          client_.presence_.DeliverServiceState(item->value);
        } else {
          if (item->value == static_cast<int32_t>(ServerSim::Signal::MembersChanged)) client_.FeedMemberPresence();
          client_.Deliver(static_cast<SignalId>(item->value), QN::UniString());
        }
      }
    } catch (const QN::InterruptedException&) {
      // the client is being destroyed
    }
  }

 private:
  SignalClient& client_;
};

// The class declares queue_ ahead of relay_, so the queue exists when the relay copies the
// pointer; that order of declarations must stay.
SignalClient::SignalClient(const IO::Location& projectLocation)
    : queue_(std::make_shared<DeliveryQueue>()),
      relay_(std::make_unique<PresenceRelay>(queue_)),
      location_(projectLocation) {
  presence_.Attach(relay_.get());
  world_ = ServerSim::World::Current();
  // Without an endpoint, serverKey_ stays empty and subscription_ stays 0: no server signals
  // arrive, but presence changes are still delivered.
  if (auto endpoint = world_->Resolve(GetServerName(projectLocation), projectLocation.GetPort())) {
    serverKey_ = endpoint->server;
    subscription_ = world_->Subscribe(endpoint->server, GetProjectName(projectLocation), projectLocation.GetUserName(),
                                      [queue = queue_](ServerSim::Signal signal) {
                                        queue->Push({DeliveryQueue::Item::Kind::Signal, static_cast<int32_t>(signal)});
                                      });
  }
  // Reading after subscribing means that a members-changed signal raised in between is queued and
  // leads to another read. Reading before the thread starts keeps two feeds from overlapping.
  FeedMemberPresence();
  delivery_ = std::make_unique<QN::Thread>(QN::RunnableTask(new DeliveryTask(*this)));
  delivery_->Start();
}

SignalClient::~SignalClient() {
  if (subscription_ != 0) world_->Unsubscribe(subscription_);
  presence_.Detach(relay_.get());
  // Stop wakes a Pop that is waiting and discards what is queued; Cancel then interrupts the
  // thread if it is waiting elsewhere.
  queue_->Stop();
  delivery_->Cancel();
  // The task holds a plain reference to this client, so the thread must have ended before the
  // members are destroyed.
  delivery_->Join(/*interruptible=*/false);
}

IO::Location SignalClient::GetOrvaneLocation() const {
  QN::Synchronized hold(lock_);
  return location_;
}

void SignalClient::SetOrvaneLocation(const IO::Location& projectLocation) {
  QN::Synchronized hold(lock_);
  location_ = projectLocation;
}

void SignalClient::FeedMemberPresence() {
  if (serverKey_.IsEmpty()) return;
  const QN::UniString project = GetProjectName(GetOrvaneLocation());
  const std::set<QN::UniString> online = world_->Read([&](const ServerSim::State& state) {
    std::set<QN::UniString> logins;
    const ServerSim::Server* server = state.FindServer(serverKey_);
    if (server == nullptr) return logins;
    for (const ServerSim::Module& module : server->modules) {
      for (const ServerSim::Project& candidate : module.projects) {
        if (!candidate.name.IsEqual(project, QN::CaseInsensitive)) continue;
        for (const ServerSim::Session& session : server->sessions) {
          // A login with two sessions is entered once, so it stays online until the last of them
          // is gone or forced out.
          if (session.projectId == candidate.id && !session.forcedOut) logins.insert(session.login);
        }
      }
    }
    return logins;
  });
  std::set<QN::UniString> before;
  {
    QN::Synchronized hold(lock_);
    // The sets are swapped under lock_, but the presence service is called after its release. With
    // before {a, b} and online {b, c}, a goes offline, c comes online and b is set online again
    // without effect.
    before = std::exchange(membersOnline_, online);
  }
  for (const QN::UniString& login : before) {
    if (!online.contains(login)) presence_.SetUserOnline(login, false);
  }
  for (const QN::UniString& login : online) presence_.SetUserOnline(login, true);
}

// Runs on the delivery thread when called from DeliveryTask, which passes an empty text.
void SignalClient::Deliver(SignalId signal, const QN::UniString& text) {
  NotifyObservers<SignalObserver>([&](SignalObserver& observer) { observer.PrimarySignalReceived(signal, text); });
}

}  // namespace OVCB
