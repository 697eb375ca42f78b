#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <OVCTest/LibraryResourcesTest.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/Thread.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/Directory.hpp>

#include "Monitoring/PerformanceData.hpp"

namespace {

// Resolves addresses as a twin of the world does, and interrupts the calling thread when it resolves the
// `call`-th address with `port`: so the update is interrupted at a chosen step of its own thread, without
// racing it.
class InterruptingDirectory : public ServerSim::Directory {
 public:
  InterruptingDirectory(std::shared_ptr<ServerSim::World> twin, uint16_t port, int call)
      : twin_(std::move(twin)), port_(port), call_(call) {}

  std::optional<ServerSim::Endpoint> Resolve(const QN::UniString& host, uint16_t port) const override {
    if (port == port_ && ++seen_ == call_) QN::Thread::GetCurrent().Cancel();
    return twin_->Resolve(host, port);
  }

 private:
  std::shared_ptr<ServerSim::World> twin_;
  uint16_t port_;
  int call_;
  mutable std::atomic<int> seen_{0};
};

// Module 13 (model port 5678) lists P-OLD and P-BOTH to anna; module 14 (5688) lists P-NEW and P-BOTH.
std::shared_ptr<ServerSim::World> TwoModules() {
  return ServerSim::World::Builder()
      .Server("srv1", 5678)
      .Module(13, 5678, 5679)
      .Module(14, 5688, 5689)
      .User("anna", "pw")
      .Administrator()
      .InModule(13)
      .Project("Old")
      .ProjectId("P-OLD")
      .Flag(3)
      .Member("anna")
      .Project("Both")
      .ProjectId("P-BOTH")
      .Member("anna")
      .InModule(14)
      .Project("New")
      .ProjectId("P-NEW")
      .Project("Both")
      .ProjectId("P-BOTH")
      .Build();
}

std::vector<std::string> IdsOf(const PerformanceData& data) {
  std::vector<std::string> ids;
  for (const ProjectCache& project : data.GetProjectCache()) ids.push_back(project.GetId().ToUtf8());
  return ids;
}

using UpdateProjectCacheInterruptionTest = OVCTest::LibraryResourcesTest;

TEST_F(UpdateProjectCacheInterruptionTest, AnInterruptedUpdateKeepsWhatItDidAndRemovesNothing) {
  struct Case {
    const char* what;
    uint16_t port;  // the address whose resolution interrupts
    int call;
    std::vector<std::string> ids;
    int16_t bothVersion;
  };
  const Case cases[] = {
      // The first connection, before any module was read: nothing changes.
      {"before the first module", 5678, 1, {"P-GONE", "P-BOTH"}, 0},
      // The second module's client, after the first module's two projects.
      {"after the first module", 5688, 1, {"P-GONE", "P-BOTH", "P-OLD"}, 13},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    ServerSim::ScopedWorld world(TwoModules());
    world->SetDirectory(std::make_shared<InterruptingDirectory>(TwoModules(), row.port, row.call));
    PerformanceData data;
    data.SetProjectCache(
        {ProjectCache("Gone", "P-GONE", 0, 14, 5688, 5689), ProjectCache("Both", "P-BOTH", 0, 0, 0, 0)});
    std::atomic<int> result{-1};
    QN::Thread updater(
        QN::RunnableTask::FromFunction([&] { result = data.UpdateProjectCache("srv1", 5678, "anna", "pw") ? 1 : 0; }));
    updater.Start();
    updater.Join(false);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(IdsOf(data), row.ids);
    EXPECT_EQ(data.GetProject("P-BOTH").GetModuleVersion(), row.bothVersion);
  }
}

}  // namespace
