// The pop-up's network search: a thread that asks the connection cache for the servers it can reach, once a
// second until the cache reports that it has validated them, and posts each changed result to the
// user-interface thread.

#include <utility>

#include <OVCB/ConnectionValidator.hpp>
#include <OVCB/ServerConnectionInfo.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Runnable.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/Thread.hpp>

#include "ServerAccess/ServerPopupManagerImplementation.hpp"

namespace Orvane::Server::ManagementTool::GUI {

using Implementation = ServerPopupManager::Implementation;
using Found = QN::Array<ServerPopupManager::ServerData>;

// Posted with each changed search result; applies it while the pop-up lives.
class Implementation::LanServersSearchFinishedTask : public QN::Runnable {
 public:
  LanServersSearchFinishedTask(LiveCellRef cell, Found found) : cell_(std::move(cell)), found_(std::move(found)) {}

  void Run() override {
    try {
      if (Implementation* implementation = cell_->Get()) implementation->ApplySearchResult(found_);
    } catch (...) {  // NOLINT: a report that fails changes nothing the user relies on
    }
  }

 private:
  LiveCellRef cell_;
  Found found_;
};

// The search thread's task.
class Implementation::StartRefreshLanServersTask : public QN::Runnable {
 public:
  StartRefreshLanServersTask(LiveCellRef cell, const ServerFilter& filter) : cell_(std::move(cell)), filter_(filter) {}

  void Run() override {
    try {
      Search();
    } catch (...) {  // NOLINT: any failure, an interruption included, ends the search quietly
    }
  }

 private:
  static constexpr int32_t kPassIntervalMs = 1000;

  void Search() {
    size_t lastPosted = 0;
    bool posted = false;
    for (;;) {
      // Read before the pass: the pass that ends the search then lists what the cache held once validated,
      // not what it held a moment before.
      const bool validated = OVCB::ConnectionValidator::GetInstance().IsValidated();
      const Found found = FindServers();
      if (cell_->Get() == nullptr) return;
      if (found.GetSize() != lastPosted && PostIfRunnable<LanServersSearchFinishedTask>(cell_, found)) {
        lastPosted = found.GetSize();
        posted = true;
      }
      if (validated) {
        // A search that found nothing ends with its empty result, so that the pop-up and its observers
        // learn that the list is complete.
        if (!posted && found.IsEmpty()) PostIfRunnable<LanServersSearchFinishedTask>(cell_, found);
        return;
      }
      QN::Thread::Sleep(kPassIntervalMs);
    }
  }

  Found FindServers() const {
    OVCB::ConnectionValidator& cache = OVCB::ConnectionValidator::GetInstance();
    Found found;
    for (const QN::UniString& id : cache.GetServerList()) {
      if (filter_.GetRequiredVersion() != 0) {
        OVCB::ServerConnectionInfo info(QN::UniString(), 0, id, QN::UniString(), filter_.GetRequiredVersion(),
                                        OVCB::ServerConnectionInfo::Found);
        cache.GetWorkingConnectionForServer(info, /*refresh=*/false, filter_.GetModuleTypeMask(), /*quick=*/false);
        if (!info.GetHost().IsEmpty()) found.Push(Record(id, info));
      } else {
        QN::Array<OVCB::ServerConnectionInfo> connections;
        const OVCB::ServerConnectionInfo info(QN::UniString(), 0, id, QN::UniString(), 0,
                                              OVCB::ServerConnectionInfo::Found);
        cache.GetWorkingConnectionsForServer(info, connections, /*refresh=*/false, filter_.GetModuleTypeMask(),
                                             /*quick=*/false);
        for (const OVCB::ServerConnectionInfo& connection : connections) {
          if (!connection.GetHost().IsEmpty()) found.Push(Record(id, connection));
        }
      }
    }
    return found;
  }

  static ServerData Record(const QN::UniString& id, const OVCB::ServerConnectionInfo& connection) {
    ServerData record;
    record.host = connection.GetHost();
    record.port = connection.GetPort();
    record.serverId = id;
    record.serverName = OVCB::ConnectionValidator::GetInstance().GetServerNameForHost(connection.GetHost());
    return record;
  }

  LiveCellRef cell_;
  ServerFilter filter_;
};

void Implementation::StartSearch() {
  // The thread runs on by itself; no handle is kept.
  QN::Thread(QN::RunnableTask(new StartRefreshLanServersTask(liveCell, filter))).Start();
}

}  // namespace Orvane::Server::ManagementTool::GUI
