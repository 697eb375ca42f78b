/*
 * Checks which alert ShowAlert puts up for a failed request, with what text and what return value.
 * Expected states the failure table a second time, independently of the strategy, and the table
 * test sends each combination of error, object and name through both and compares them. The answer
 * to an alert is scripted before the call that shows it, and the alert is read back afterwards
 * from the record kept by VX::Testing.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <VX/Testing/Driver.hpp>

#include <OVCTest/LibraryResourcesTest.hpp>
#include "ManagementCore/AsyncTaskDialogExecutingImplementation.hpp"

namespace Orvane::Server::ManagementTool::GUI {
namespace {

using Manager = Core::ServerConnectionManager;

// What one row of the failure table shows: a resource alert (with its message as shown), the run-time
// warning, or nothing.
struct Shown {
  int id = 0;  // 0: the run-time warning
  std::string message;
};

// Gives nullopt where no alert may appear. The flag named matters in two rows only, an existing
// custom property and an existing project category, whose texts quote the name and so cannot be
// shown without one.
std::optional<Shown> Expected(int error, int object, bool named) {
  // Indexed by the object's number, so the order must follow ObjectType; the nine entries match
  // the values 0 to 8 that the table test runs through. Index 4, for example, gives "The selected
  // user has been removed from the Server."
  static const char* const kWords[] = {"",     "custom property", "permission", "permission set",  "user",
                                       "role", "group",           "project",    "project category"};
  switch (error) {
    case Manager::ConnectionFailure:
      return Shown{32013, "Cannot connect to Server."};
    case Manager::TargetNotFound:
    case Manager::ObjectNotFound:
      if (object == Manager::NoObject) return std::nullopt;
      return Shown{32017, std::string("The selected ") + kWords[object] + " has been removed from the Server."};
    case Manager::ObjectAlreadyExists:
      switch (object) {
        case Manager::CustomPropertyObject:
          if (!named) return std::nullopt;
          return Shown{32022, "A custom property with the name \"Gr\xC3\xBCn\" already exists."};
        case Manager::UserObject:
          return Shown{0, "Invalid login name.\r\nA user with this name already exists."};
        case Manager::RoleObject:
          return Shown{32003, "A role with this name already exists!"};
        case Manager::ProjectCategoryObject:
          if (!named) return std::nullopt;
          return Shown{32016, "A category with name \"Gr\xC3\xBCn\" already exists."};
        default:
          return std::nullopt;
      }
    case Manager::ValidationFailed:
    case Manager::OtherError:
      return Shown{32018, "The server cannot process your request."};
    default:
      return std::nullopt;
  }
}

class ShowAlertTest : public OVCTest::LibraryResourcesTest {
 protected:
  AsyncTaskDialogExecutingImplementation strategy;
};

TEST_F(ShowAlertTest, EveryRowOfTheFailureTable) {
  const QN::UniString name(u"Gr\u00FCn");
  // The errors run past the named rows on purpose: a value that Expected does not list must show
  // nothing and return 0.
  for (int error : {0, 1, 2, 3, 4, 5, 6, 7, 99}) {
    for (int object = 0; object <= 8; ++object) {
      for (bool named : {false, true}) {
        SCOPED_TRACE(testing::Message() << "error " << error << ", object " << object << (named ? ", named" : ""));
        const std::optional<Shown> expected = Expected(error, object, named);
        // The record of alerts grows during the whole test, so each combination is judged by the
        // increase and not by the total.
        const size_t before = VX::Testing::GetAlerts().size();
        if (expected && expected->id != 0) VX::Testing::ExpectAlert(expected->id, 1);
        if (expected && expected->id == 0) VX::Testing::ExpectRunTimeAlert("A user with this name", 1);
        const int16_t answer = strategy.ShowAlert(static_cast<Manager::ErrorType>(error),
                                                  static_cast<Manager::ObjectType>(object), named ? &name : nullptr);
        // The scripted button is 1 for each alert, yet it is returned for a connection failure
        // only; other errors give 0 whatever was pressed.
        EXPECT_EQ(answer, error == Manager::ConnectionFailure ? 1 : 0);
        // This has to be an ASSERT, because back() below would otherwise read an earlier
        // combination's alert, or an empty list.
        ASSERT_EQ(VX::Testing::GetAlerts().size(), before + (expected ? 1 : 0));
        if (!expected) continue;
        const VX::AlertRecord& shown = VX::Testing::GetAlerts().back();
        EXPECT_TRUE(shown.found);
        EXPECT_EQ(shown.message.ToUtf8(), expected->message);
        if (expected->id == 0) {
          EXPECT_EQ(shown.buttons[0].ToUtf8(), "OK");
        }
      }
    }
  }
}

TEST_F(ShowAlertTest, OnlyAConnectionFailureAsksTheUser) {
  // Button 2 is scripted so that the returned 2 can only be the user's choice and not a fixed
  // value.
  VX::Testing::ExpectAlert(32013, 2);
  EXPECT_EQ(strategy.ShowAlert(Manager::ConnectionFailure, Manager::ProjectObject, nullptr), 2);
  EXPECT_EQ(VX::Testing::GetAlerts().back().buttons[0].ToUtf8(), "Try again");
  EXPECT_EQ(VX::Testing::GetAlerts().back().buttons[1].ToUtf8(), "Cancel");
  VX::Testing::ExpectAlert(32018, 1);
  EXPECT_EQ(strategy.ShowAlert(Manager::OtherError, Manager::NoObject, nullptr), 0);
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::GUI
