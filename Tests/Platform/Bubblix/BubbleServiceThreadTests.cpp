#include <thread>

#include <gtest/gtest.h>

#include <Bubblix/BubbleService.hpp>

namespace {

// A reaction pushed on another thread wakes a poll that waits for one.
TEST(BubbleServiceThreadTest, AResponsePushedOnAnotherThreadIsTaken) {
  BubbleService service(QN::UniString("New Mail Notification"));
  BubbleService::BubbleRef bubble(new Bubble(RodEruziri::NativeImage(), VX::Rect(), VX::Rect(), true));
  BubbleService::Response response;
  bool taken = false;
  std::thread poll([&] { taken = service.TakeResponse(response, 60000); });
  service.PushResponse({2, bubble});
  poll.join();
  EXPECT_TRUE(taken);
  EXPECT_EQ(response.type, 2);
  EXPECT_EQ(response.bubble, bubble);
}

TEST(BubbleServiceThreadTest, PushesAndPollsOnManyThreadsLoseNoResponse) {
  BubbleService service(QN::UniString("New Mail Notification"));
  constexpr int kPerThread = 200;
  std::thread pushers[2];
  for (std::thread& pusher : pushers) {
    pusher = std::thread([&service] {
      for (int i = 0; i < kPerThread; ++i) service.PushResponse({i % 3, BubbleService::BubbleRef()});
    });
  }
  int taken = 0;
  BubbleService::Response response;
  while (taken < 2 * kPerThread && service.TakeResponse(response, 10000)) ++taken;
  for (std::thread& pusher : pushers) pusher.join();
  EXPECT_EQ(taken, 2 * kPerThread);
  EXPECT_FALSE(service.TakeResponse(response, 1));
}

}  // namespace
