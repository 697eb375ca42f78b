// The pop-up's status checks. A status thread hands the servers of one set to worker threads: a worker that
// comes back within 200 ms takes the next server, otherwise a new worker starts, so a slow server holds up
// only its own worker. Each worker connects, logs in where a password may be sent, and writes the record's
// status flags; the user-interface thread learns of each finished server and of the end of the set through
// posted tasks.

#include <memory>
#include <utility>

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

// Posted when every server of a set is checked.
class Implementation::ServerStatusFinishedTask : public StatusReport<&Implementation::StatusCheckFinished> {
  using StatusReport::StatusReport;
};

// The status thread's task: checks one set of servers.
class Implementation::StartServerStatusTask : public QN::Runnable {
 public:
  // Built on the user-interface thread: marks every record as waiting for its check and reads the client
  // settings afresh, so that passwords stored since the pop-up was built are used.
  StartServerStatusTask(LiveCellRef cell, const ServerSet& set, QN::UniString userName, int32_t groupType,
                        PasswordSource source)
      : cell_(std::move(cell)),
        orvaneInfo_(QN::MakeCounted<OrvaneInfo>()),
        set_(set),
        userName_(std::move(userName)),
        groupType_(groupType),
        source_(source) {
    for (const ServerRef& server : set_) {
      server->denied = false;
      server->offline = false;
      server->checked = false;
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
  std::unique_ptr<QN::Runnable> MakeCheck(const ServerRef& server) const;
  QN::UniString PasswordFor(const ServerData& server) const;

  LiveCellRef cell_;
  QN::CountedPtr<OrvaneInfo> orvaneInfo_;  // used by the status thread only, once built
  ServerSet set_;
  QN::UniString userName_;
  int32_t groupType_;
  PasswordSource source_;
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

// The check of one server, on a worker thread. Writes only the record's status flags.
class Implementation::StartServerStatusTask::RefreshServerTask : public QN::Runnable {
 public:
  RefreshServerTask(ServerRef server, QN::UniString userName, QN::UniString password, int32_t groupType)
      : server_(std::move(server)),
        userName_(std::move(userName)),
        password_(std::move(password)),
        groupType_(groupType) {}

  void Run() override {
    ServerData& record = *server_;
    bool offline = true;
    bool denied = true;
    // Whatever the check meets, the record counts as checked, so the set still ends. The outcome is
    // published at the end only: the pop-up may show the record at any moment, and until then it reads
    // as being checked, not as offline.
    QN::ScopeExit publish([&] {
      record.offline = offline;
      record.denied = denied;
      record.checked = true;
    });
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
  ServerRef server_;
  QN::UniString userName_;
  QN::UniString password_;
  int32_t groupType_;
};

void Implementation::StartServerStatusTask::Run() {
  try {
    if (!set_.IsEmpty()) CheckAll();
    PostIfRunnable<ServerStatusFinishedTask>(cell_);
  } catch (...) {  // NOLINT: any failure, an interruption included, ends the run quietly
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
  for (const ServerRef& server : set_) {
    WorkerRef worker;
    if (workers > 0 && idle.Poll(kWorkerWaitMs, worker)) {
      PostIfRunnable<LoadServerStatusTask>(cell_);
      worker->Give(MakeCheck(server));
    } else {
      Worker::Start(handle, MakeCheck(server));
      ++workers;
    }
  }
  for (; workers > 0; --workers) {
    const WorkerRef worker = idle.Take();
    PostIfRunnable<LoadServerStatusTask>(cell_);
    worker->Give(nullptr);
  }
}

std::unique_ptr<QN::Runnable> Implementation::StartServerStatusTask::MakeCheck(const ServerRef& server) const {
  return std::make_unique<RefreshServerTask>(server, userName_, PasswordFor(*server), groupType_);
}

QN::UniString Implementation::StartServerStatusTask::PasswordFor(const ServerData& server) const {
  return PasswordForServer(*orvaneInfo_, userName_, server.host, source_);
}

void Implementation::StartStatusTask(const ServerSet& set, PasswordSource source) {
  if (noUser && !noPopup) return;
  // The thread runs on by itself; no handle is kept.
  QN::Thread(QN::RunnableTask(new StartServerStatusTask(liveCell, set, userName, groupType, source))).Start();
}

}  // namespace Orvane::Server::ManagementTool::GUI
