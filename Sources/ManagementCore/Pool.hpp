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
// ending when no released manager is left, deletes it after that, waking once every 1000 ms. The base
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
  // message loop may ask for this thread's manager again); when such a nested call has put a manager in
  // first, that one is returned and the new one dropped. REQUIRES: create() returns a non-null reference.
  template <typename Create>
  ManagerRef GetSession(Create create) QN_EXCLUDES(lock_) {
    const uint64_t thread = QN::Thread::GetCurrentThreadId();
    {
      QN::Synchronized hold(lock_);
      if (ManagerRef held = TakeLocked(thread)) return held;
    }
    ManagerRef created = create();
    ManagerRef kept;
    {
      QN::Synchronized hold(lock_);
      kept = TakeLocked(thread);
      if (kept.IsNull()) {
        inUse_.push_back(Entry{thread, created, ExpiryFromNow()});
        return created;
      }
    }
    return kept;  // `created` goes here, outside the lock
  }

  // The calling thread no longer uses its manager: it expires 30000 ms from now unless taken again.
  void ReleaseSession() QN_EXCLUDES(lock_) {
    std::unique_ptr<QN::Thread> finished;
    Entry entry;
    {
      QN::Synchronized hold(lock_);
      auto found = Find(inUse_, QN::Thread::GetCurrentThreadId());
      if (found == inUse_.end()) return;
      entry = std::move(*found);
      inUse_.erase(found);
      if (shutDown_) return;  // `entry` goes, outside the lock
      entry.expiry = ExpiryFromNow();
      released_.push_back(std::move(entry));
      if (runnerRunning_) return;
      finished = std::move(runner_);
      runner_ = StartRunner();
      runnerRunning_ = runner_ != nullptr;
    }
    // A runner that ended touches the pool no more; it may still be leaving its thread.
    if (finished != nullptr) finished->Join(/*interruptible=*/false);
  }

  // Whether the calling thread has a manager here, in use or released.
  bool HasSession() const QN_EXCLUDES(lock_) {
    const uint64_t thread = QN::Thread::GetCurrentThreadId();
    QN::Synchronized hold(lock_);
    return Find(inUse_, thread) != inUse_.end() || Find(released_, thread) != released_.end();
  }

  void BeforeShutdown() override { Empty(); }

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

  // The release that starts a runner comes from a session's destructor, which must not throw: without a
  // thread the released managers stay until a later release starts one.
  std::unique_ptr<QN::Thread> StartRunner() QN_REQUIRES(lock_) {
    try {
      auto runner = std::make_unique<QN::Thread>(QN::RunnableTask::FromFunction([this] { RunDeleteExpired(); }));
      runner->Start();
      return runner;
    } catch (const std::exception&) {
      return nullptr;
    }
  }

  // The expiry thread: one pass a second while released managers are left, until shutdown.
  void RunDeleteExpired() QN_EXCLUDES(lock_) {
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

  // Lets every manager go and stops the runner, for good.
  void Empty() QN_EXCLUDES(lock_) {
    List dropped;
    std::unique_ptr<QN::Thread> runner;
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
  std::unique_ptr<QN::Thread> runner_ QN_GUARDED_BY(lock_);
};

}  // namespace Orvane::Server::ManagementTool::Core
