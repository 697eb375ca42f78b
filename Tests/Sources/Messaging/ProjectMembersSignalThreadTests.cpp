#include <gtest/gtest.h>

#include <thread>

#include <QN/Lock.hpp>
#include <QN/MessageLoop.hpp>
#include <QN/Synchronized.hpp>

#include "../ProjectAccess/ConnectionTestSupport.hpp"
#include "Messaging/ProjectMembers.hpp"
#include "MessagingTestSupport.hpp"

namespace {

using OVCTest::MembersObserver;

// A connection manager that notes on which threads its descriptor is asked for: the check asks for it.
class RecordingManager : public OVC::ClientProjectConnectionManager {
 public:
  using ClientProjectConnectionManager::ClientProjectConnectionManager;

  OVCB::CachedProjectInfo* GetCachedProjectInfo() override {
    Record();
    return ClientProjectConnectionManager::GetCachedProjectInfo();
  }
  const OVCB::CachedProjectInfo* GetCachedProjectInfo() const override {
    Record();
    return ClientProjectConnectionManager::GetCachedProjectInfo();
  }
  std::vector<std::thread::id> Threads() const {
    QN::Synchronized hold(lock_);
    return threads_;
  }

 private:
  void Record() const {
    QN::Synchronized hold(lock_);
    threads_.push_back(std::this_thread::get_id());
  }
  mutable QN::Lock lock_;
  mutable std::vector<std::thread::id> threads_;
};

class MembersSignalTest : public ConnectionTest::ConnectionFixture {};

// Signal 1 arrives on the signal client's delivery thread; the connection check it needs runs on the
// user-interface thread (it opens anna's session and writes this computer's name into it), and only then
// the fetch, whose result finds anna with her now normal session.
TEST_F(MembersSignalTest, AMembersSignalChecksTheConnectionOnTheUserInterfaceThreadThenFetches) {
  auto manager = std::make_unique<RecordingManager>(Location("Tower"), true);
  MembersObserver observer;
  OVC::ProjectMembers members(*manager->GetSignalClient(), manager.get());
  members.Attach(observer);
  EXPECT_TRUE(ComputerNames("anna").empty());

  World().RaiseSignal("srv", "P-TOWER", ServerSim::Signal::MembersChanged);
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return observer.changes == 1; }));
  EXPECT_EQ(observer.thread, std::this_thread::get_id());
  ASSERT_FALSE(manager->Threads().empty());
  for (std::thread::id thread : manager->Threads()) EXPECT_EQ(thread, std::this_thread::get_id());
  EXPECT_EQ(ComputerNames("anna"), std::vector<std::string>{std::string("THIS-PC", 8)});  // with its closing zero
  EXPECT_TRUE(members.IsMember("anna"));
  EXPECT_FALSE(members.IsMember("ben")) << "ben has no session";
}

// A check that fails (the server cannot be reached) starts no fetch.
TEST_F(MembersSignalTest, NoFetchWhenTheCheckFails) {
  auto manager = Manager("Tower");
  MembersObserver observer;
  OVC::ProjectMembers members(*manager->GetSignalClient(), manager.get());
  members.Attach(observer);
  World().Inject(ServerSim::Fault::On("srv", "Connect").Unreachable().Always());
  World().RaiseSignal("srv", "P-TOWER", ServerSim::Signal::MembersChanged);
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return World().CountCalls("srv", "Connect") > 0; }));
  QN::MessageLoop::GetInstance().Pump();
  EXPECT_EQ(World().CountCalls("srv", "GetProjectMembers"), 0u);
  EXPECT_EQ(observer.changes, 0);
}

}  // namespace
