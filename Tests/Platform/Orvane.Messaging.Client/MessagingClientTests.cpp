/*
 * Runs MessagingClient against a simulated server and checks who may connect, when presence
 * messages arrive and which calls reach the server. A client logs in on construction, subscribes
 * to project ids and then polls with HasMessage or GetMessage. Time is moved by the test clock,
 * and the world both injects faults and counts the calls.
 */
#include <gtest/gtest.h>

#include <Communication/CommunicationException.hpp>
#include <Communication/ResponseContentException.hpp>
#include <Orvane/Messaging/Client/MessagingClient.hpp>
#include <QN/Clock.hpp>
#include <ServerSim/Builder.hpp>

namespace {

using Orvane::Messaging::Client::MessagingClient;
using Orvane::Messaging::Client::OrvaneMessage;

class MessagingClientTest : public ::testing::Test {
 protected:
  // Ben's session is in Tower and anna's in Annex, so anna, who subscribes to Tower, hears of ben
  // alone. The fixed ids let the tests spell out the expected subject.
  MessagingClientTest()
      : world_(ServerSim::World::Builder()
                   .Server("srv1", 5678)
                   .User("anna", "pw")
                   .UserId("U-ANNA")
                   .User("ben", "secret")
                   .UserId("U-BEN")
                   .Project("Tower")
                   .ProjectId("P-TOWER")
                   .Member("anna")
                   .Member("ben")
                   .Session("ben", "BEN-PC")
                   .Project("Annex")
                   .ProjectId("P-ANNEX")
                   .Member("anna")
                   .Session("anna", "ANNA-PC")
                   .Build()) {}

  ServerSim::ScopedWorld world_;
};

TEST_F(MessagingClientTest, OnlyTheMessagingPortWithAValidLoginConnects) {
  EXPECT_NO_THROW(MessagingClient("srv1", 5680, "anna", "pw"));
  // The two failures differ in type: a port that doesn't serve messaging is a communication
  // failure, while a wrong password is an answer from the server that refuses the login.
  EXPECT_THROW(MessagingClient("srv1", 5678, "anna", "pw"), Communication::CommunicationException);
  EXPECT_THROW(MessagingClient("srv1", 5680, "anna", "wrong"), Communication::ResponseContentException);
}

TEST_F(MessagingClientTest, PresenceOfSubscribedProjectsArrivesOncePerTimeout) {
  MessagingClient client("srv1", 5680, "anna", "pw");
  EXPECT_FALSE(client.HasMessage()) << "nothing before a subscription";
  QN::PagedArray<QN::UniString, 8> projects;
  projects.Push("P-TOWER");
  client.SetReceiveTimeout(3000);
  client.SubscribeToReceivePresence(projects);
  OrvaneMessage message;
  ASSERT_TRUE(client.GetMessage(message));
  // The sender name is ben; the subject itself is the user id and the project id joined by a
  // slash, U-BEN/P-TOWER.
  EXPECT_EQ(message.GetSenderName() + "/" + message.GetSubject(), QN::UniString("ben/U-BEN/P-TOWER"));
  EXPECT_FALSE(client.HasMessage()) << "the next round comes after the timeout";
  // Advancing by the full 3000 set above makes the next round due without any real waiting.
  QN::TestClock::Advance(3000);
  EXPECT_TRUE(client.HasMessage());
}

TEST_F(MessagingClientTest, TimeoutsAndTakenMessagesAreCallsOfTheWorld) {
  MessagingClient client("srv1", 5680, "anna", "pw");
  QN::PagedArray<QN::UniString, 8> projects;
  projects.Push("P-TOWER");
  client.SubscribeToReceivePresence(projects);
  EXPECT_EQ(world_->CountCalls("srv1", "Messaging.SetReceiveTimeout"), 0U);
  client.SetReceiveTimeout(3000);
  EXPECT_EQ(world_->CountCalls("srv1", "Messaging.SetReceiveTimeout"), 1U);

  // The fault hits one call only: the first GetMessage throws and the second succeeds. Both are
  // counted, which gives 2.
  world_->Inject(ServerSim::Fault::On("srv1", "Messaging.GetMessage").Unreachable());
  OrvaneMessage message;
  EXPECT_THROW(client.GetMessage(message), Communication::CommunicationException);
  EXPECT_TRUE(client.GetMessage(message)) << "a failed call takes nothing from the queue";
  EXPECT_EQ(world_->CountCalls("srv1", "Messaging.GetMessage"), 2U);
}

}  // namespace
