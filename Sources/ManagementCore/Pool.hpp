#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include <QN/Clock.hpp>
#include <QN/Condition.hpp>
#include <QN/Lock.hpp>
#include <QN/Ref.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/ShutdownListener.hpp>
#include <QN/ShutdownManager.hpp>
#include <QN/Synchronized.hpp>
#include <QN/Thread.hpp>
#include <QN/ThreadAnnotations.hpp>

namespace Orvane::Server::ManagementTool::Core {

// The repository sessions of one kind (Session is ResourceSession<UserRepositoryManager> or
// ResourceSession<ProjectRepositoryManager>): at most one manager per thread, in use or released. A released
// manager stays for its thread for 30000 ms after the release; an expiry thread, started by a release and
// ending when no released manager is left, deletes it after that, waking once every 1000 ms; each expiry
// thread is joined by the next one before its first pass, and the last by the shutdown, so a release never
// waits for another thread (a deleted manager closes its connection with the server). The base
// library's shutdown empties the pool: every manager is let go (a caller that still holds one keeps it
// until it drops it) and the expiry thread has ended when BeforeShutdown returns. From then on a manager is
// kept only while its thread holds it.
//
// The pool hands out the manager references; the caller wraps them in sessions whose last release calls
// ReleaseSession on the same thread.
//
// Thread rules: any thread. Each thread reaches only its own manager.
template <typename Session>
class Pool : public QN::ShutdownListener {
 public:
  using Manager = typename Session::Manager;
  using ManagerRef = QN::CountedPtr<Manager>;

  static constexpr int64_t kKeepReleasedMs = 30000;
  static constexpr int64_t kExpiryPassMs = 1000;

  Pool() { QN::ShutdownManager::GetInstance().AttachShutdownListener(this); }
  ~Pool() override {
    QN::ShutdownManager::GetInstance().DetachShutdownListener(this);
    Empty();
  }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // The calling thread's manager, taken back from the released ones when it has one there. Otherwise
  // `create()` makes one, outside the pool's lock (connecting it may wait behind the waiting dialog, whose
  // message loop may ask for this thread's manager again). When such a nested call has put a manager in
  // first, the thread keeps a connected one: the nested manager unless only the new one connected (a nested
  // wait is refused, so the nested manager's connection fails while this one's goes on). The manager not
  // kept goes to its caller alone. REQUIRES: create() returns a non-null reference.
  template <typename Create>
  ManagerRef GetSession(Create create) QN_EXCLUDES(lock_) {
    const uint64_t thread = QN::Thread::GetCurrentThreadId();
    {
      QN::Synchronized hold(lock_);
      if (ManagerRef held = TakeLocked(thread)) return held;
    }
    ManagerRef created = create();
    // Asked outside the lock: both managers belong to this thread, and no other thread changes them.
    const bool createdConnected = created->IsConnected();
    ManagerRef nested;
    {
      QN::Synchronized hold(lock_);
      nested = TakeLocked(thread);
      if (nested.IsNull()) {
        inUse_.push_back(Entry{thread, created, ExpiryFromNow()});
        return created;
      }
    }
    if (!createdConnected || nested->IsConnected()) return nested;  // `created` goes here, outside the lock
    {
      QN::Synchronized hold(lock_);
      if (auto entry = Find(inUse_, thread); entry != inUse_.end()) entry->manager = created;
    }
    return created;  // `nested` goes here, outside the lock, unless its caller still holds it
  }

  // The calling thread no longer uses its manager: it expires 30000 ms from now unless taken again. Never
  // waits for another thread: sessions are released on the user-interface thread, while an expiry thread
  // may be closing other threads' managers with the server.
  void ReleaseSession() QN_EXCLUDES(lock_) {
    Entry entry;
    QN::Synchronized hold(lock_);
    auto found = Find(inUse_, QN::Thread::GetCurrentThreadId());
    if (found == inUse_.end()) return;
    entry = std::move(*found);
    inUse_.erase(found);
    if (shutDown_) return;  // `entry` goes after the lock is given back (declared first)
    entry.expiry = ExpiryFromNow();
    released_.push_back(std::move(entry));
    if (!runnerRunning_) runnerRunning_ = StartRunnerLocked();
  }

  // Whether the calling thread has a manager here, in use or released.
  bool HasSession() const QN_EXCLUDES(lock_) {
    const uint64_t thread = QN::Thread::GetCurrentThreadId();
    QN::Synchronized hold(lock_);
    return Find(inUse_, thread) != inUse_.end() || Find(released_, thread) != released_.end();
  }

  void BeforeShutdown() override { Empty(); }

  // For tests that share one process: lets every manager go as the shutdown does, then keeps managers again
  // as a new pool would.
  void ResetForTesting() QN_EXCLUDES(lock_) {
    Empty();
    QN::Synchronized hold(lock_);
    shutDown_ = false;
    runnerRunning_ = false;
  }

 private:
  struct Entry {
    uint64_t thread = 0;
    ManagerRef manager;
    int64_t expiry = 0;  // clock milliseconds; read for released entries only
  };
  using List = std::vector<Entry>;

  static int64_t ExpiryFromNow() { return QN::System::GetCurrentTimeMillis() + kKeepReleasedMs; }

  template <typename L>
  static auto Find(L& list, uint64_t thread) {
    return std::find_if(list.begin(), list.end(), [thread](const Entry& entry) { return entry.thread == thread; });
  }

  // A new reference to the thread's manager, moved back to the in-use list when it was released; null when
  // the thread has none.
  ManagerRef TakeLocked(uint64_t thread) QN_REQUIRES(lock_) {
    if (auto inUse = Find(inUse_, thread); inUse != inUse_.end()) return inUse->manager;
    auto released = Find(released_, thread);
    if (released == released_.end()) return ManagerRef();
    inUse_.push_back(std::move(*released));
    released_.erase(released);
    inUse_.back().expiry = ExpiryFromNow();
    return inUse_.back().manager;
  }

  // Starts a new expiry thread, which first joins the one before it: a runner that ended may still be
  // closing the managers of its last pass. So each runner is joined by its successor, and the last by
  // Empty. The release that starts a runner comes from a session's destructor, which must not throw:
  // without a thread the released managers stay (and the previous runner stays to be joined) until a later
  // release starts one. Returns whether a runner started.
  bool StartRunnerLocked() QN_REQUIRES(lock_) {
    try {
      auto runner = std::make_shared<QN::Thread>(
          QN::RunnableTask::FromFunction([this, previous = runner_]() mutable { RunDeleteExpired(previous); }));
      runner->Start();
      runner_ = std::move(runner);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

  // The expiry thread: joins the runner before it, then one pass a second while released managers are left,
  // until shutdown.
  void RunDeleteExpired(std::shared_ptr<QN::Thread>& previous) QN_EXCLUDES(lock_) {
    if (previous != nullptr) previous->Join(/*interruptible=*/false);
    previous.reset();  // no chain of ended threads held from one runner to the next
    for (bool more = true; more;) {
      List expired;
      {
        QN::Synchronized hold(lock_);
        // Only the pool stops its runner (shutdown sets the flag and notifies), so the wait need not be
        // interruptible.
        if (!shutDown_) wake_.WaitFor(kExpiryPassMs, /*interruptible=*/false);
        if (shutDown_) return;
        expired = TakeExpiredLocked();
        more = runnerRunning_ = !released_.empty();
      }
      // `expired` goes here: the managers close their connections outside the lock.
    }
  }

  List TakeExpiredLocked() QN_REQUIRES(lock_) {
    const int64_t now = QN::System::GetCurrentTimeMillis();
    auto kept = std::stable_partition(released_.begin(), released_.end(),
                                      [now](const Entry& entry) { return entry.expiry >= now; });
    List expired(std::make_move_iterator(kept), std::make_move_iterator(released_.end()));
    released_.erase(kept, released_.end());
    return expired;
  }

  // Lets every manager go and stops the runner, for good; joining the last runner joins those before it.
  void Empty() QN_EXCLUDES(lock_) {
    List dropped;
    std::shared_ptr<QN::Thread> runner;
    {
      QN::Synchronized hold(lock_);
      shutDown_ = true;
      dropped = std::move(released_);
      std::move(inUse_.begin(), inUse_.end(), std::back_inserter(dropped));
      released_.clear();
      inUse_.clear();
      runner = std::move(runner_);
      wake_.NotifyAll();
    }
    // A caller whose last reference meets one dropped here finds nothing to release.
    dropped.clear();
    if (runner != nullptr) runner->Join(/*interruptible=*/false);
  }

  mutable QN::Lock lock_;
  QN::Condition wake_{lock_};
  bool runnerRunning_ QN_GUARDED_BY(lock_) = false;
  bool shutDown_ QN_GUARDED_BY(lock_) = false;
  List released_ QN_GUARDED_BY(lock_);
  List inUse_ QN_GUARDED_BY(lock_);
  // The newest expiry thread; each one joins the one before it.
  std::shared_ptr<QN::Thread> runner_ QN_GUARDED_BY(lock_);
};

}  // namespace Orvane::Server::ManagementTool::Core
