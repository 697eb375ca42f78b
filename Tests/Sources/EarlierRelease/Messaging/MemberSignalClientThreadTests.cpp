#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <OVCB/SignalClient.hpp>

#include "../../Messaging/MessagingTestSupport.hpp"
#include "../../ProjectAccess/ConnectionTestSupport.hpp"
#include "Messaging/ProjectMembers.hpp"

namespace {

using OVCTest::MembersObserver;

class EarlierMembersSignalTest : public ConnectionTest::ConnectionFixture {};

// The earlier member list follows an earlier signal client of its own, beside the connection manager's later
// one: the server's members signal reaches it through that client, the connection check runs on the
// user-interface thread, and the fetch that follows lists the members with a normal session.
TEST_F(EarlierMembersSignalTest, TheServersMembersSignalReachesTheListThroughTheEarlierClient) {
  auto manager = Manager("Tower");
  OVCB::SignalClient signals(Location("Tower"));
  MembersObserver observer;
  OVC::ProjectMembers members(signals, manager.get());
  members.Attach(observer);
  EXPECT_TRUE(ComputerNames("anna").empty());

  World().RaiseSignal("srv", "P-TOWER", ServerSim::Signal::MembersChanged);
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return observer.changes == 1; }));
  EXPECT_EQ(observer.thread, std::this_thread::get_id());
  EXPECT_EQ(ComputerNames("anna"), std::vector<std::string>{std::string("THIS-PC", 8)}) << "the check ran";
  EXPECT_TRUE(members.IsMember("anna"));
  EXPECT_FALSE(members.IsMember("ben")) << "ben has no session";
}

}  // namespace
