#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include <ServerSim/Gate.hpp>

#include "ConnectionTestSupport.hpp"
#include "ProjectAccess/ReadProjectConnection.hpp"

namespace {

using OVC::ProjectConnectionBase;

class ProjectConnectionThreadTest : public ConnectionTest::ConnectionFixture {};

// Another check of the same user starts the session while this one is starting its own: the server refuses
// the second start with 17, and the check goes on with the session the server now lists.
TEST_F(ProjectConnectionThreadTest, ASessionStartedMeanwhileIsTakenAfterCodeSeventeen) {
  auto manager = Manager("Tower");
  std::shared_ptr<ServerSim::Gate> gate = World().Hold("srv", "StartSession");
  QN::UniString startedMeanwhile;
  std::thread other([&] {
    try {
      gate->WaitForArrivals();
      startedMeanwhile = OpenSession("anna", "P-TOWER", std::nullopt);
    } catch (...) {
      // The check's own wait fails the test; the gate opens anyway.
    }
    gate->Open();
  });
  OVC::ReadProjectConnection connection(manager.get(), true);
  other.join();

  EXPECT_EQ(connection.GetCheckResult(), ProjectConnectionBase::Usable);
  EXPECT_EQ(World().CountCalls("srv", "GetSessions"), 2u);
  EXPECT_FALSE(startedMeanwhile.IsEmpty());
  EXPECT_EQ(Descriptor(*manager).GetSessionId(), startedMeanwhile);
}

}  // namespace
