#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ServerSim/Builder.hpp>
#include <VX/PopUp.hpp>
#include <VX/Testing/DialogDriver.hpp>

#include "../../UserInterface/HostDialog.hpp"
#include "../../UserInterface/ManagementWorldTest.hpp"
#include "ManagementCore/ProjectInterface.hpp"
#include "UserInterface/OVProjectCategoryPopupManager.hpp"

namespace Orvane::Server::ManagementTool::GUI {
namespace {

using OVCTest::HostDialog;
using VX::Testing::DialogDriver;

constexpr short kPopUp = HostDialog::kItem;

class CountingObserver : public OVProjectCategoryPopupManagerObserver {
 public:
  void SelectionChanged(OVProjectCategoryPopupManager&) override { ++calls; }
  int calls = 0;
};

// The earlier build's copy of a manager over a pop-up that the original filled from the server's categories
// "Alpha" and "Beta", for a second-generation record in "Beta".
class CopiedCategoryPopupTest : public OVCTest::ManagementWorldTest {
 protected:
  void SetUp() override {
    OVCTest::ManagementWorldTest::SetUp();
    Open(ServerSim::World::Builder()
             .Server("srv1", 5678)
             .Module(14)
             .User("anna", "pw")
             .Administrator()
             .Category("Alpha")
             .Category("Beta")
             .Build());
    project_.SetProjectCategory("Beta");
    original_ = std::make_unique<OVProjectCategoryPopupManager>(popUp_, &project_);
    original_->Attach(originalObserver_);
  }
  void TearDown() override {
    original_.reset();
    OVCTest::ManagementWorldTest::TearDown();
  }

  // The pop-up's entries ("-" for a separator), the selected one marked with "*".
  static std::vector<std::string> Entries(const DialogDriver& d) {
    std::vector<std::string> entries;
    const auto items = d.PopUpItems(kPopUp);
    for (size_t i = 0; i < items.size(); ++i) {
      entries.push_back(items[i].separator ? "-" : items[i].text.ToUtf8());
      if (static_cast<short>(i + 1) == d.SelectedPopUpItem(kPopUp)) entries.back() += "*";
    }
    return entries;
  }

  HostDialog host_{VX::ItemKind::PopUp, 200, 20};
  VX::PopUp popUp_{host_, kPopUp};
  OVC::ProjectInterface project_{OVC::RepositoryVersion2};
  std::unique_ptr<OVProjectCategoryPopupManager> original_;
  CountingObserver originalObserver_;
};

TEST_F(CopiedCategoryPopupTest, ACopyKeepsTheChoiceAndTheNamesButFollowsNoChoiceOfThePopUp) {
  const std::vector<std::string> filled = {"Alpha", "Beta*", "-", "No Category", "New Category..."};
  host_.RunOpen([&](DialogDriver& d) {
    CountingObserver copyObserver;
    {
      OVProjectCategoryPopupManager copy(*original_);
      copy.Attach(copyObserver);
      d.SelectPopUpItem(kPopUp, "Alpha");
      EXPECT_EQ(original_->GetSelectedName(), QN::UniString("Alpha"));
      EXPECT_EQ(copy.GetSelectedName(), QN::UniString("Beta"));
      // The copy fills the pop-up from the names it took over, with its own choice.
      copy.FillPopup();
      EXPECT_EQ(Entries(d), filled);
      copy.Detach(copyObserver);
    }
    EXPECT_EQ(copyObserver.calls, 0);
    // The copy going leaves the manager that filled the pop-up watching it.
    d.SelectPopUpItem(kPopUp, "No Category");
    EXPECT_TRUE(original_->GetSelectedName().IsEmpty());
  });
  EXPECT_EQ(originalObserver_.calls, 2) << "the original's observers stay its own";
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::GUI
