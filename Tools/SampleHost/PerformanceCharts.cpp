#include "PerformanceCharts.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <IO/Errors.hpp>
#include <IO/FileSystem.hpp>
#include <IO/Location.hpp>
#include <IO/Name.hpp>
#include <QN/Clock.hpp>
#include <QN/Lock.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/Synchronized.hpp>
#include <QN/Thread.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <RodEruziri/PanelPicture.hpp>
#include <ServerSim/Server.hpp>
#include <VX/ModalDialog.hpp>

#include "Base/UIUtilities.hpp"
#include "ManagementCore/ServerConnectionManager.hpp"
#include "Monitoring/BinCacheHandler.hpp"
#include "Monitoring/CacheNames.hpp"
#include "Monitoring/Chart.hpp"
#include "Monitoring/ChartDataLine.hpp"
#include "Monitoring/EventLogObserver.hpp"
#include "Monitoring/PerformanceData.hpp"
#include "Monitoring/PerformancePieChartUpdater.hpp"
#include "Monitoring/PieChart.hpp"
#include "SceneFailure.hpp"

namespace SampleHost {

namespace {

using Orvane::Server::ManagementTool::Core::ServerConnectionManager;

constexpr int kPieSize = 75;
constexpr int kChartWidth = 600;
constexpr int kChartHeight = 150;
// The demo day: a row every five minutes over the last six hours, the newest a minute ago.
constexpr int64_t kRowStep = 300;
constexpr int64_t kRows = 72;
// The updater hands over the data of a pass at the start of the next: the third handover carries the second
// pass's data, the first with the event logs of the projects the first pass cached.
constexpr size_t kHandovers = 3;
// How long the demo waits for the updater's passes before it draws what it has.
constexpr auto kPassWait = std::chrono::seconds(60);

// A dialog of user items 1, 2, ... side by side, each `width` x `height`.
class ChartSurface : public VX::ModalDialog {
 public:
  ChartSurface(int items, int width, int height)
      : VX::ModalDialog(Layout(items, width, height), OVC::GetLibResModule()) {}

 private:
  static VX::DialogResource Layout(int items, int width, int height) {
    VX::DialogResource layout;
    layout.width = items * width;
    layout.height = height;
    for (int i = 0; i < items; ++i) {
      VX::ItemResource item;
      item.index = static_cast<short>(i + 1);
      item.kind = VX::ItemKind::UserItem;
      item.rect = VX::Rect::FromSize(i * width, 0, width, height);
      layout.items.push_back(item);
    }
    return layout;
  }
};

// Keeps the newest performance data the updater hands over, and counts the handovers.
class PerformanceKeeper : public EventLogObserver {
 public:
  void Refresh(PerformanceData data) override {
    QN::Synchronized hold(lock_);
    data_ = std::move(data);
    ++handovers_;
  }
  size_t Handovers() const {
    QN::Synchronized hold(lock_);
    return handovers_;
  }
  PerformanceData Data() const {
    QN::Synchronized hold(lock_);
    return data_;
  }

 private:
  mutable QN::Lock lock_;
  PerformanceData data_ QN_GUARDED_BY(lock_);
  size_t handovers_ QN_GUARDED_BY(lock_) = 0;
};

std::string Row(int64_t time, const std::string& rest) { return std::to_string(time) + "#!" + rest; }

// Processor, memory and transaction rows in the server's performance log, and sends and fetches of `login` in
// the project's event log.
void GiveTheServerADemoDay(ServerSim::World& world, const QN::UniString& serverKey, const QN::UniString& projectId,
                           const QN::UniString& login) {
  const int64_t newest = TIGetTime() - 60;
  const std::string user = login.ToUtf8();
  world.Write([&](ServerSim::State& state) {
    ServerSim::Server* server = state.FindServer(serverKey);
    if (server == nullptr) return;
    for (int64_t i = 0; i < kRows; ++i) {
      const int64_t time = newest - (kRows - 1 - i) * kRowStep;
      const int64_t wave = (i * 7) % 24;
      std::vector<QN::UniString>& performance = server->performanceLog.rows;
      performance.emplace_back(Row(time, "cpu#!" + std::to_string(20 + 3 * wave) + "#!100"));
      performance.emplace_back(Row(time, "memory#!" + std::to_string(1024 + 64 * wave) + "#!4096#!512"));
      performance.emplace_back(Row(time, "transactionlength#!" + std::to_string(1 + wave % 5)));
      std::vector<QN::UniString>& events = server->eventLogs[projectId].rows;
      events.emplace_back(Row(time, user + "#!" + (i % 3 == 0 ? "Send" : "GetChanges") + "#!" +
                                        std::to_string(65536 * (1 + wave)) + "#!#!52428800"));
    }
  });
}

// The monitoring cache's file of the server's performance data, where BinCacheHandler keeps it.
IO::Location PerformanceCacheFile(const QN::UniString& host) {
  IO::Location file;
  IO::fileSystem.GetSpecialLocation(IO::FileSystem::LocalDataFolder, file);
  for (const IO::Name& name : {IO::Name("Brassvane"), IO::Name("ServerManagerCache"),
                               OVC::CacheNames::ServerFolder(host), IO::Name("performance.che")}) {
    file.AppendLocalName(name);
  }
  return file;
}

// Writes what the updater cached into the monitoring cache's folder, as the page does when it closes. A cache that
// cannot be written ends the scene: a flush that fails, and one that writes nothing (the cache writes nothing where
// it cannot look at its performance file, a path too long for the system among others).
void WriteCache(OVC::BinCacheHandler& cache, const QN::UniString& host) {
  const std::string failure = "the monitoring cache of " + host.ToUtf8() + " cannot be written: ";
  try {
    cache.FlushCacheData();
  } catch (const OVC::BinCacheHandlerException& e) {
    throw SceneFailure(failure + e.GetMessage().ToUtf8());
  }
  const int32_t found = IO::fileSystem.GetType(PerformanceCacheFile(host));
  if (found == IO::Error::NotFound) throw SceneFailure(failure + "the flush wrote no performance.che");
  if (found != IO::Error::NoError) {
    throw SceneFailure(failure + "its file performance.che cannot be reached: " + FileErrorText(found));
  }
}

// Runs the updater until it handed over kHandovers times (or kPassWait passed), writes its cache and gives the
// newest data.
PerformanceData RunUpdater(const QN::UniString& host, uint16_t port, const HostLogin& login, PieChart& cpu,
                           PieChart& memory) {
  PerformanceKeeper keeper;
  const OVC::BinCacheHandlerRef cache(new OVC::BinCacheHandler(host));
  auto* updater = new PerformancePieChartUpdater(&keeper, cpu, memory, cache);
  updater->SetConnection(host, static_cast<short>(port), 0, login.login, login.password);
  QN::Thread thread(QN::RunnableTask(updater), "Demo performance updater");
  thread.Start();
  const auto deadline = std::chrono::steady_clock::now() + kPassWait;
  for (size_t seen = 0; keeper.Handovers() < kHandovers && std::chrono::steady_clock::now() < deadline;) {
    if (keeper.Handovers() > seen) {
      seen = keeper.Handovers();
      updater->FetchImmediately(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  updater->Finish();
  thread.Cancel();
  thread.Join();
  WriteCache(*cache, host);
  return keeper.Data();
}

const char* PictureName(EventLogObserver::ChartType type) {
  switch (type) {
    case EventLogObserver::MemoryUse:
      return "chart-memory";
    case EventLogObserver::CPUUse:
      return "chart-cpu";
    case EventLogObserver::ServerActions:
      return "chart-actions";
    case EventLogObserver::DataTransferred:
      return "chart-transferred";
    case EventLogObserver::LongestTransaction:
      return "chart-transaction";
  }
  return "chart";
}

void DrawSeries(const ChartDataLine& line, HeadlessUser& user, std::FILE* out) {
  std::fprintf(out, "  %s (%s): %zu points\n", line.GetName().ToUtf8().c_str(), line.GetUnit().ToUtf8().c_str(),
               line.GetPointCount());
  ChartSurface surface(1, kChartWidth, kChartHeight);
  Chart chart(surface, 1);
  const Chart::Color color = line.GetColor();
  if (line.GetFloatValues() != 0) {
    chart.AddDataLine(line.GetName(), line.GetUnit(), line.GetPoints(), color.r, color.g, color.b, line.GetRange(),
                      line.GetXMinimum(), line.GetXMaximum(), line.GetYMinimum(), line.GetYMaximum());
  } else {
    chart.AddIntDataLine(line.GetName(), line.GetUnit(), line.GetPoints(), color.r, color.g, color.b, line.GetRange(),
                         line.GetXMinimum(), line.GetXMaximum(), line.GetYMinimum(), line.GetYMaximum());
  }
  chart.RepaintChart();
  user.WritePicture(chart.GetLayer(), PictureName(line.GetType()));
}

}  // namespace

void DrawPerformanceCharts(const OpeningScene& scene, const HostLogin& login, ServerSim::World& world,
                           HeadlessUser& user, std::FILE* out) {
  std::fprintf(out, "Performance charts of %s, as %s:\n", scene.server.ToUtf8().c_str(), login.login.ToUtf8().c_str());
  std::optional<ServerSim::Server> server = world.GetServer(scene.server);
  if (!server || server->modules.empty()) return;
  const ServerSim::Project* project = nullptr;
  for (ServerSim::Module& module : server->modules) {
    if (project == nullptr) project = module.FindProjectByName(scene.project);
  }
  if (project == nullptr) return;
  GiveTheServerADemoDay(world, scene.server, project->id, login.login);
  ServerConnectionManager& manager = ServerConnectionManager::GetInstance();
  manager.SetUserName(login.login);
  manager.SetPassword(login.password);
  const uint16_t port = server->modules.front().GetModelPort();
  manager.SetConnection(scene.server, static_cast<short>(port), ServerConnectionManager::UserRepositoryConnection);
  ChartSurface pies(2, kPieSize, kPieSize);
  PieChart cpu(pies, 1);
  PieChart memory(pies, 2);
  const PerformanceData data = RunUpdater(scene.server, port, login, cpu, memory);
  for (EventLogObserver::ChartType type :
       {EventLogObserver::MemoryUse, EventLogObserver::CPUUse, EventLogObserver::ServerActions,
        EventLogObserver::DataTransferred, EventLogObserver::LongestTransaction}) {
    ChartDataLine line;
    if (data.GetChartLine(type, line)) DrawSeries(line, user, out);
  }
  std::fprintf(out, "  the processor and memory pies\n");
  user.WritePicture(RodEruziri::RenderPanel(pies), "pies");
}

}  // namespace SampleHost
