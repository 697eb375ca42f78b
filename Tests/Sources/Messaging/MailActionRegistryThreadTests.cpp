#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "Messaging/DummyAction.hpp"
#include "Messaging/MailActionDescriptor.hpp"
#include "Messaging/MailActionRegistry.hpp"

namespace {

OVC::MailActionRef NewDummy() { return OVC::MailActionRef(new OVC::DummyAction()); }

// Messages are read on the message client's worker while the host registers and revokes kinds on its own
// thread: lookups and action creation meet registration and revocation of the same id.
TEST(MailActionRegistry, LookupsOnFourThreadsMeetRegistrationAndRevocation) {
  std::atomic<bool> done{false};
  std::atomic<int> missingDummy{0};
  std::atomic<int> made{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      while (!done.load()) {
        if (OVC::MailActionRegistry::GetRegistry().GetActionDescriptor("Dummy") == nullptr) ++missingDummy;
        OVC::MailActionRef action = OVC::CreateMailAction("Test.Churn");
        if (action) {
          EXPECT_EQ(action->GetId(), "Dummy");
          ++made;
        }
      }
    });
  }
  for (int round = 0; round < 2000; ++round) {
    OVC::MailActionDescriptor first(&NewDummy, "Test.Churn");
    std::optional<OVC::MailActionDescriptor> duplicate(std::in_place, &NewDummy, "Test.Churn");
    duplicate.reset();
    EXPECT_EQ(OVC::MailActionRegistry::GetRegistry().GetActionDescriptor("Test.Churn"), &first);
  }
  done = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(missingDummy.load(), 0);
  EXPECT_EQ(OVC::MailActionRegistry::GetRegistry().GetActionDescriptor("Test.Churn"), nullptr);
}

}  // namespace
