// The pop-up's status checks. A status thread hands the servers of one set to worker threads: a worker that
// comes back within 200 ms takes the next server, otherwise a new worker starts, so a slow server holds up
// only its own worker. Each worker connects, logs in where a password may be sent, and writes the record's
// status flags; the user-interface thread learns of each finished server and of the end of the set through
// posted tasks.
//
// Each check stamps the records of its set when it starts (on the user-interface thread). A check that a
// newer one superseded on every record (the user changed meanwhile) neither publishes nor reports the end of
// its set, so the newer user's outcome is never overwritten by the earlier user's.

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <OVCB/OrvaneClient.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Lock.hpp>
#include <QN/Runnable.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/Synchronized.hpp>
#include <QN/Thread.hpp>
#include <QN/ThreadAnnotations.hpp>

#include "ManagementCore/ServerQueries.hpp"
#include "ServerAccess/BlockingQueue.hpp"
#include "ServerAccess/PasswordForServer.hpp"
#include "ServerAccess/ServerPopupManagerImplementation.hpp"

namespace Orvane::Server::ManagementTool::GUI {

using Implementation = ServerPopupManager::Implementation;
using ServerRef = ServerPopupManager::ServerRef;

// A report of the status thread: runs `Handler` on the user-interface thread while the pop-up lives.
template <void (Implementation::*Handler)()>
class StatusReport : public QN::Runnable {
 public:
  explicit StatusReport(Implementation::LiveCellRef cell) : cell_(std::move(cell)) {}
  void Run() override {
    try {
      if (Implementation* implementation = cell_->Get()) (implementation->*Handler)();
    } catch (...) {  // NOLINT: a report that fails changes nothing the user relies on
    }
  }

 private:
  Implementation::LiveCellRef cell_;
};

// Posted after each checked server: rebuilds the pop-up at most once a second.
class Implementation::LoadServerStatusTask : public StatusReport<&Implementation::RebuildThrottled> {
  using StatusReport::StatusReport;
};

// A record of a set with the stamp its check took and which password its check may send.
struct StampedServer {
  ServerRef server;
  uint64_t stamp = 0;
  PasswordSource source = PasswordSource::RememberedForServerOnly;
};
using StampedSet = std::vector<StampedServer>;

// Posted when every server of a set is checked: reports the end of the set while the pop-up lives, unless a
// newer check took over each of its records (an empty set always reports).
class Implementation::ServerStatusFinishedTask : public QN::Runnable {
 public:
  ServerStatusFinishedTask(LiveCellRef cell, StampedSet servers)
      : cell_(std::move(cell)), servers_(std::move(servers)) {}
  void Run() override {
    try {
      Implementation* implementation = cell_->Get();
      if (implementation != nullptr && IsCurrent()) implementation->StatusCheckFinished();
    } catch (...) {  // NOLINT: a report that fails changes nothing the user relies on
    }
  }

 private:
  bool IsCurrent() const {
    return servers_.empty() || std::any_of(servers_.begin(), servers_.end(), [](const StampedServer& entry) {
             return entry.server->checkStamp.Get() == entry.stamp;
           });
  }

  LiveCellRef cell_;
  StampedSet servers_;
};

// The status thread's task: checks one set of servers.
class Implementation::StartServerStatusTask : public QN::Runnable {
 public:
  // Built on the user-interface thread for the pop-up's current user: begins the check of every record (which
  // then reads as waiting for it) and reads the client settings afresh, so that passwords stored since the
  // pop-up was built are used. `source` is what the set may receive (see PasswordSourceOf).
  StartServerStatusTask(const Implementation& owner, const ServerSet& set, PasswordSource source)
      : cell_(owner.liveCell),
        orvaneInfo_(QN::MakeCounted<OrvaneInfo>()),
        userName_(owner.userName),
        groupType_(owner.groupType) {
    for (const ServerRef& server : set) {
      servers_.push_back({server, server->BeginCheck(), owner.PasswordSourceOf(server, source)});
    }
  }

  void Run() override;

 private:
  class Worker;
  class IdleQueueHandle;
  class RefreshServerTask;
  using WorkerRef = QN::CountedPtr<Worker>;
  using IdleQueue = BlockingQueue<WorkerRef>;
  static constexpr int64_t kWorkerWaitMs = 200;

  void CheckAll();
  std::unique_ptr<QN::Runnable> MakeCheck(const StampedServer& entry) const;
  QN::UniString PasswordFor(const StampedServer& entry) const;

  LiveCellRef cell_;
  QN::CountedPtr<OrvaneInfo> orvaneInfo_;  // used by the status thread only, once built
  StampedSet servers_;
  QN::UniString userName_;
  int32_t groupType_;
};

// The idle-worker queue as the workers reach it: gone (null) once the status thread is done with it.
class Implementation::StartServerStatusTask::IdleQueueHandle {
 public:
  explicit IdleQueueHandle(IdleQueue* queue) : queue_(queue) {}

  // Puts the worker back into the queue; false when the queue is gone.
  bool Offer(const WorkerRef& worker) {
    QN::Synchronized hold(lock_);
    if (queue_ == nullptr) return false;
    queue_->Put(worker);
    return true;
  }
  void Close() {
    QN::Synchronized hold(lock_);
    queue_ = nullptr;
  }

 private:
  QN::Lock lock_;
  IdleQueue* queue_ QN_GUARDED_BY(lock_);
};

// One worker thread: runs the checks it is given, one after another, and offers itself back to the idle
// queue after each. An empty task, or a queue that is gone, ends it.
class Implementation::StartServerStatusTask::Worker {
 public:
  // Starts a worker on a thread of its own with its first check.
  static WorkerRef Start(QN::CountedPtr<IdleQueueHandle> handle, std::unique_ptr<QN::Runnable> first) {
    WorkerRef worker(new Worker(std::move(handle)));
    worker->Give(std::move(first));
    worker->thread_ = std::make_unique<QN::Thread>(QN::RunnableTask(new Loop(worker)));
    try {
      worker->thread_->Start();
    } catch (...) {
      worker->thread_.reset();  // the loop would keep the worker alive
      throw;
    }
    return worker;
  }

  // REQUIRES: the worker is idle. An empty task ends it.
  void Give(std::unique_ptr<QN::Runnable> task) { tasks_.Put(std::move(task)); }

 private:
  // The worker thread's task; holds the worker while the thread runs.
  class Loop : public QN::Runnable {
   public:
    explicit Loop(WorkerRef worker) : worker_(std::move(worker)) {}
    void Run() override {
      for (;;) {
        std::unique_ptr<QN::Runnable> task = worker_->tasks_.Take();
        if (!task) return;
        task->Run();
        if (!worker_->handle_->Offer(worker_)) return;
      }
    }

   private:
    WorkerRef worker_;
  };

  explicit Worker(QN::CountedPtr<IdleQueueHandle> handle) : handle_(std::move(handle)) {}

  QN::CountedPtr<IdleQueueHandle> handle_;
  BlockingQueue<std::unique_ptr<QN::Runnable>> tasks_;
  std::unique_ptr<QN::Thread> thread_;
};

// The check of one server, on a worker thread. Writes only the record's status flags, and only while no
// newer check began on the record.
class Implementation::StartServerStatusTask::RefreshServerTask : public QN::Runnable {
 public:
  RefreshServerTask(StampedServer entry, QN::UniString userName, QN::UniString password, int32_t groupType)
      : entry_(std::move(entry)),
        userName_(std::move(userName)),
        password_(std::move(password)),
        groupType_(groupType) {}

  void Run() override {
    ServerData& record = *entry_.server;
    bool offline = true;
    bool denied = true;
    // Whatever the check meets, the record counts as checked, so the set still ends. The outcome is
    // published at the end only: the pop-up may show the record at any moment, and until then it reads
    // as being checked, not as offline.
    QN::ScopeExit publish([&] { record.PublishCheck(entry_.stamp, offline, denied); });
    try {
      OVCB::OrvaneClient client(record.host, record.port, /*option=*/false);
      offline = false;
      if (!userName_.IsEmpty() && !password_.IsEmpty()) {
        client.AuthenticateWithoutVersionCheck(userName_, password_);
        if (client.IsAuthenticated()) {
          denied = !Core::IsUserInGroup(client.GetHostName(), static_cast<short>(record.port), userName_, password_,
                                        static_cast<Core::UserGroupType::Value>(groupType_));
        }
      }
      client.Close();
    } catch (...) {  // NOLINT: a failed check leaves offline and denied as they stand
    }
  }

 private:
  StampedServer entry_;
  QN::UniString userName_;
  QN::UniString password_;
  int32_t groupType_;
};

void Implementation::StartServerStatusTask::Run() {
  try {
    if (!servers_.empty()) CheckAll();
  } catch (...) {  // NOLINT: any failure (a worker that cannot start, an interruption) ends the checks quietly
  }
  // The set ends whatever became of its checks: the observers count on hearing of every set.
  try {
    PostIfRunnable<ServerStatusFinishedTask>(cell_, servers_);
  } catch (...) {  // NOLINT: a report that cannot be made is dropped, as one the loop does not take
  }
}

void Implementation::StartServerStatusTask::CheckAll() {
  IdleQueue idle;
  const auto handle = QN::MakeCounted<IdleQueueHandle>(&idle);
  int32_t workers = 0;
  // On every way out the queue closes, and workers waiting in it are told to end.
  QN::ScopeExit close([&handle, &idle] {
    handle->Close();
    for (WorkerRef worker; idle.TryTake(worker);) worker->Give(nullptr);
  });
  for (const StampedServer& entry : servers_) {
    WorkerRef worker;
    if (workers > 0 && idle.Poll(kWorkerWaitMs, worker)) {
      PostIfRunnable<LoadServerStatusTask>(cell_);
      worker->Give(MakeCheck(entry));
    } else {
      Worker::Start(handle, MakeCheck(entry));
      ++workers;
    }
  }
  for (; workers > 0; --workers) {
    const WorkerRef worker = idle.Take();
    PostIfRunnable<LoadServerStatusTask>(cell_);
    worker->Give(nullptr);
  }
}

std::unique_ptr<QN::Runnable> Implementation::StartServerStatusTask::MakeCheck(const StampedServer& entry) const {
  return std::make_unique<RefreshServerTask>(entry, userName_, PasswordFor(entry), groupType_);
}

QN::UniString Implementation::StartServerStatusTask::PasswordFor(const StampedServer& entry) const {
  return PasswordForServer(*orvaneInfo_, userName_, entry.server->host, entry.source);
}

void Implementation::StartStatusTask(const ServerSet& set, PasswordSource source) {
  if (noUser && !noPopup) return;
  // The thread runs on by itself; no handle is kept.
  QN::Thread(QN::RunnableTask(new StartServerStatusTask(*this, set, source))).Start();
}

Implementation::PasswordSource Implementation::PasswordSourceOf(const ServerRef& server, PasswordSource source) const {
  const bool cacheOnly = server->fromCache && !manualServers.Contains(server);
  return cacheOnly ? PasswordSource::RememberedForServerOnly : source;
}

}  // namespace Orvane::Server::ManagementTool::GUI
