/*
 * Checks that the singleton factory gives the same manager for a repeated port and another for a
 * different port, and that stopping before a target was set neither throws nor leaves a host or
 * ids.
 */
#include <gtest/gtest.h>

#include "PresenceManager/PresenceManagerFactory.hpp"

namespace {

using OVC::PresenceManagerFactory;

TEST(PresenceManagerFactoryTest, OneManagerPerModelPort) {
  PresenceManagerFactory& factory = PresenceManagerFactory::GetInstance();
  OVC::PresenceManager* first = factory.GetPresenceManager(5678);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(factory.GetPresenceManager(5678), first);
  EXPECT_NE(factory.GetPresenceManager(5700), first);
}

TEST(PresenceManagerFactoryTest, StoppingAManagerNeverTargetedDoesNothing) {
  // May be the manager the other test got, as the factory lives for the process.
  OVC::PresenceManager* manager = PresenceManagerFactory::GetInstance().GetPresenceManager(5678);
  EXPECT_NO_THROW(manager->StopPresenceCheck());
  EXPECT_NO_THROW(PresenceManagerFactory::GetInstance().StopPresenceCheck());
  EXPECT_TRUE(manager->GetHost().IsEmpty());
  EXPECT_TRUE(manager->GetActivePresenceIds().IsEmpty());
}

}  // namespace
