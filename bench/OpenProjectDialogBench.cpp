// A rebuild of the open dialog's list against a slow server: for every project known only from a local
// cache, with a project id, whose server the server pop-up has checked, the rebuild asks that server whether
// the project still exists, on the user-interface thread. Reported per number of such rows and per delay the
// server adds to each call (0 ms: the rebuild's own cost).

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <IO/FileSystem.hpp>
#include <IO/Location.hpp>
#include <QN/NamedSemaphore.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/Fault.hpp>
#include <ServerSim/World.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "BenchCaches.hpp"
#include "ProjectAccess/CachedProjectInfo.hpp"
#include "ProjectAccess/OpenProjectDialog.hpp"
#include "ProjectAccess/ProjectConnectionInfo.hpp"
#include "ProjectAccess/RegisteredProjects.hpp"
#include "ServerAccess/OrvaneInfo.hpp"

namespace {

using OVC::Inner::OpenProjectDialog;

constexpr int64_t kSetUpWaitMs = 30000;

IO::Location LocationOf(const std::filesystem::path& path) {
  return IO::LocationFromPath(QN::UniString(path.string()));
}

OVC::Inner::ProjectConnectionInfo Connection(const std::string& project) {
  OVC::Inner::ProjectConnectionInfo connection;
  connection.serverName = "srv1";
  connection.port = 5001;
  connection.projectName = QN::UniString(project);
  connection.userName = "anna";
  connection.password = "pw";
  return connection;
}

// A server "srv1" entered by hand where anna is a member of "Tower"; the settings remember her there; and
// `rows` caches of anna's projects on it that the server no longer lists, each with its project id.
struct Fixture {
  std::filesystem::path root;
  ServerSim::ScopedWorld world;

  explicit Fixture(int rows)
      : root(std::filesystem::temp_directory_path() / ("ovc-open-dialog-bench-" + std::to_string(::getpid()))),
        world(ServerSim::World::Builder()
                  .Server("srv1", 5001)
                  .Name("One")
                  .User("anna", "pw")
                  .Project("Tower")
                  .ProjectId("P-TOWER")
                  .Member("anna")
                  .Known("srv1", 1)
                  .Build()) {
    std::filesystem::remove_all(root);
    IO::fileSystem.SetSpecialLocationRoot(LocationOf(root));
    QN::NamedSemaphore::SetFolder(root / "locks");
    OVC::RegisteredProjects::Init(LocationOf(root / "Data"), "Projects", "Libraries");
    Orvane::Server::ManagementTool::GUI::OrvaneInfo settings;
    settings.AddUser("anna", "pw", "srv1");
    settings.SetLastUserName("anna");
    settings.SetLastServerName("srv1");
    settings.SaveOrvaneInfo();
    for (int row = 0; row < rows; ++row) {
      OVC::CachedProjectInfo cache(Connection("Gone-" + std::to_string(row)), LocationOf(root / "Data" / "Projects"));
      cache.SetProjectId(QN::UniString("P-GONE-" + std::to_string(row)));
      cache.WriteToDisc();
    }
    VX::Testing::Reset();
    VX::Testing::SetStrict(false);
    VX::Testing::SetFailureHandler(
        [](const std::string& message) { std::fprintf(stderr, "dialog driver: %s\n", message.c_str()); });
  }
  ~Fixture() {
    VX::Testing::Reset();
    world->OpenAllGates();
    IO::fileSystem.SetSpecialLocationRoot(IO::Location());
    QN::NamedSemaphore::SetFolder({});
    std::filesystem::remove_all(root);
  }
};

// Whether the last rebuild listed every cached row as served by a checked server.
bool AllCachedRowsChecked(int rows) {
  int served = 0;
  for (const OVC::Inner::ListProjectConnectionInfoRef& entry : OpenProjectDialog::GetSharedRows()) {
    if (entry->projectName.ToUtf8().starts_with("Gone-") && !entry.offline) ++served;
  }
  return served == rows;
}

void BM_RebuildAgainstASlowServer(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const auto delayMs = static_cast<int32_t>(state.range(1));
  Fixture fixture(rows);
  OpenProjectDialog::Options options;
  options.includeCached = true;
  OpenProjectDialog dialog(options, OVC::Inner::ProjectConnectionInfo());
  // A discovery run that reports a changed list makes the dialog rebuild it.
  OVC::ProjectDiscoveryObserver& discoveryObserver = dialog;
  VX::Testing::OnDialog(OpenProjectDialog::kDialogId, [&](VX::Testing::DialogDriver& driver) {
    const bool ready = driver.PumpUntil(
        [&] {
          discoveryObserver.LanProjectsChanged();
          return AllCachedRowsChecked(rows);
        },
        kSetUpWaitMs);
    if (!ready) {
      state.SkipWithError("the server pop-up never checked the server");
    } else {
      fixture.world->Inject(ServerSim::Fault::On("srv1").Always().Delay(delayMs));
      const uint32_t before = fixture.world->CountCalls("srv1", "ProjectExists");
      for (auto _ : state) discoveryObserver.LanProjectsChanged();
      fixture.world->ClearFaults();
      state.counters["existence_checks_per_rebuild"] =
          static_cast<double>(fixture.world->CountCalls("srv1", "ProjectExists") - before) /
          static_cast<double>(state.iterations());
    }
    driver.Click(OpenProjectDialog::kCancelButton);
  });
  dialog.Execute();
}
BENCHMARK(BM_RebuildAgainstASlowServer)
    ->ArgNames({"cached_rows", "delay_ms"})
    ->ArgsProduct({{1, 10, 50}, {0, 5}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A server "srv1" entered by hand on which anna is a member of `rows` projects, found by discovery; with
// `cached`, anna also joined each of them on this computer, so every rebuild reads their caches from the
// register and merges each server row with its cached row.
struct ServedProjects {
  std::filesystem::path root;
  ServerSim::ScopedWorld world;

  ServedProjects(int rows, bool cached)
      : root(std::filesystem::temp_directory_path() / ("ovc-open-dialog-merge-" + std::to_string(::getpid()))),
        world(MakeWorld(rows)) {
    std::filesystem::remove_all(root);
    IO::fileSystem.SetSpecialLocationRoot(LocationOf(root));
    QN::NamedSemaphore::SetFolder(root / "locks");
    OVC::RegisteredProjects::Init(LocationOf(root / "Data"), "Projects", "Libraries");
    OVC::registeredProjects.Reset();
    Orvane::Server::ManagementTool::GUI::OrvaneInfo settings;
    settings.AddUser("anna", "pw", "srv1");
    settings.SetLastUserName("anna");
    settings.SetLastServerName("srv1");
    settings.SaveOrvaneInfo();
    if (cached) {
      bench::MakeCacheFolders(root / "Data" / "Projects", rows, Connection(std::string("Served-") + bench::kNumberMark),
                              QN::UniString("P-SERVED-") + bench::kNumberMark);
    }
    VX::Testing::Reset();
    VX::Testing::SetStrict(false);
    VX::Testing::SetFailureHandler(
        [](const std::string& message) { std::fprintf(stderr, "dialog driver: %s\n", message.c_str()); });
  }
  ~ServedProjects() {
    VX::Testing::Reset();
    IO::fileSystem.SetSpecialLocationRoot(IO::Location());
    QN::NamedSemaphore::SetFolder({});
    std::filesystem::remove_all(root);
  }

  static std::shared_ptr<ServerSim::World> MakeWorld(int rows) {
    ServerSim::World::Builder builder;
    builder.Server("srv1", 5001).Name("One").User("anna", "pw");
    for (int row = 0; row < rows; ++row) {
      builder.Project(QN::UniString("Served-" + std::to_string(row)))
          .ProjectId(QN::UniString("P-SERVED-" + std::to_string(row)))
          .Member("anna");
    }
    return builder.Known("srv1", 1).Build();
  }
};

// Whether the last rebuild listed every served project once, as discovery found it (only a discovered row
// has a date), so that no row is checked on the server for being known from a cache only.
bool AllServedRowsListed(int rows) {
  const auto& shared = OpenProjectDialog::GetSharedRows();
  if (shared.GetSize() != static_cast<size_t>(rows)) return false;
  for (const OVC::Inner::ListProjectConnectionInfoRef& entry : shared) {
    if (entry.offline || entry->dateText.IsEmpty()) return false;
  }
  return true;
}

// A rebuild of the list with `rows` projects from the server; cached:1 with the caches of the same projects
// merged in, cached:0 the server's rows alone (the yardstick: merging must not cost more than a few of these).
void BM_RebuildServedRows(benchmark::State& state) {
  const auto rows = static_cast<int>(state.range(0));
  const bool cached = state.range(1) != 0;
  ServedProjects fixture(rows, cached);
  OpenProjectDialog::Options options;
  options.includeCached = true;
  OpenProjectDialog dialog(options, OVC::Inner::ProjectConnectionInfo());
  OVC::ProjectDiscoveryObserver& discoveryObserver = dialog;
  VX::Testing::OnDialog(OpenProjectDialog::kDialogId, [&](VX::Testing::DialogDriver& driver) {
    if (!driver.PumpUntil([&] { return AllServedRowsListed(rows); }, kSetUpWaitMs)) {
      state.SkipWithError("discovery never listed every served project");
    } else {
      for (auto _ : state) discoveryObserver.WebProjectsChanged();
      if (!AllServedRowsListed(rows)) state.SkipWithError("a rebuild lost rows");
    }
    driver.Click(OpenProjectDialog::kCancelButton);
  });
  dialog.Execute();
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_RebuildServedRows)
    ->ArgNames({"rows", "cached"})
    ->ArgsProduct({{100, 1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
