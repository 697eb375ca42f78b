#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include <OVCTest/ResizeCheck.hpp>
#include <QN/Clock.hpp>
#include <QN/ScopeExit.hpp>
#include <VX/PopUp.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "HostDialog.hpp"
#include "ManagementCore/AsyncTaskDialog.hpp"
#include "ManagementCore/AsyncTaskDialogExecutingImplementation.hpp"
#include "ManagementCore/ProjectInterface.hpp"
#include "ManagementCore/ProjectRepositoryManager.hpp"
#include "ManagementCore/UserAsyncTaskExecutingImplementation.hpp"
#include "ManagementWorldTest.hpp"
#include "UserInterface/OVProjectCategoryPopupManager.hpp"
#include "UserInterface/ProjectCategorySettingsDialog_13.hpp"

namespace Orvane::Server::ManagementTool::GUI {
namespace {

using CategoryDialog = ProjectCategorySettingsDialog_13;
using OVCTest::HostDialog;
using VX::Testing::DialogDriver;

constexpr short kPopUp = HostDialog::kItem;

std::shared_ptr<ServerSim::World> ServerWithCategories(const std::vector<const char*>& categories) {
  ServerSim::World::Builder builder;
  builder.Server("srv1", 5678).Module(14).User("anna", "pw").Administrator();
  for (const char* category : categories) builder.Category(category);
  return builder.Build();
}

// Counts the notifications of the manager it watches.
class CountingObserver : public OVProjectCategoryPopupManagerObserver {
 public:
  void SelectionChanged(OVProjectCategoryPopupManager&) override { ++calls; }
  int calls = 0;
};

class CategoryPopupTest : public OVCTest::ManagementWorldTest {
 protected:
  CategoryPopupTest() : popUp_(host_, kPopUp), project_(14) {}

  // The manager over the host's pop-up for a record with `category`.
  std::unique_ptr<OVProjectCategoryPopupManager> Manager(const char* category) {
    project_.SetProjectCategory(category);
    auto manager = std::make_unique<OVProjectCategoryPopupManager>(popUp_, &project_);
    manager->Attach(observer_);
    return manager;
  }
  // The entries as "text" ("-" for a separator), the selected one marked with "*".
  std::vector<std::string> Entries(DialogDriver& d) {
    std::vector<std::string> entries;
    const short selected = d.SelectedPopUpItem(kPopUp);
    const auto items = d.PopUpItems(kPopUp);
    for (size_t i = 0; i < items.size(); ++i) {
      std::string entry = items[i].separator ? "-" : items[i].text.ToUtf8();
      if (static_cast<short>(i + 1) == selected) entry += "*";
      entries.push_back(entry);
    }
    return entries;
  }
  uint32_t Inserts() { return World().CountCalls("srv1", "ProjectRepository.InsertCustomProjectCategory"); }

  HostDialog host_{VX::ItemKind::PopUp, 200, 20};
  VX::PopUp popUp_;
  OVC::ProjectInterface project_;
  CountingObserver observer_;
};

TEST_F(CategoryPopupTest, TheFillListsTheServersCategoriesAndSelectsTheRecordsOne) {
  struct Case {
    std::vector<const char*> categories;
    const char* recorded;
    std::vector<std::string> entries;
  };
  const std::vector<Case> cases = {
      {{"Alpha", "Beta", "Gamma"}, "Beta", {"Alpha", "Beta*", "Gamma", "-", "No Category", "New Category..."}},
      {{"Alpha", "Beta", "Gamma"}, "", {"Alpha", "Beta", "Gamma", "-", "No Category*", "New Category..."}},
      {{"Alpha", "Beta", "Gamma"}, "Elsewhere", {"Alpha", "Beta", "Gamma", "-", "No Category", "New Category..."}},
      {{}, "", {"-", "No Category*", "New Category..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("recorded: ") + c.recorded);
    Open(ServerWithCategories(c.categories));
    auto manager = Manager(c.recorded);
    host_.RunOpen([&](DialogDriver& d) { EXPECT_EQ(Entries(d), c.entries); });
    EXPECT_EQ(manager->GetSelectedName(), QN::UniString(c.recorded)) << "an unknown category keeps its name";
  }
}

TEST_F(CategoryPopupTest, EachChoiceSetsTheSelectedNameAndNotifies) {
  Open(ServerWithCategories({"Alpha", "Beta", "Gamma"}));
  auto manager = Manager("Beta");
  host_.RunOpen([&](DialogDriver& d) {
    d.SelectPopUpItem(kPopUp, "Gamma");
    EXPECT_EQ(manager->GetSelectedName(), QN::UniString("Gamma"));
    d.SelectPopUpItem(kPopUp, "No Category");
    EXPECT_TRUE(manager->GetSelectedName().IsEmpty());
    d.SelectPopUpItem(kPopUp, "Alpha");
    // The separator cannot be chosen by hand, but a pop-up that reports it must still mean no category.
    popUp_.SelectItem(4);
    static_cast<VX::PopUpObserver&>(*manager).PopUpChanged(VX::PopUpChangeEvent(popUp_, 1));
    EXPECT_TRUE(manager->GetSelectedName().IsEmpty());
  });
  EXPECT_EQ(observer_.calls, 4);
}

TEST_F(CategoryPopupTest, CancellingANewCategorySelectsThePreviousChoiceAgainAndStillNotifies) {
  Open(ServerWithCategories({"Alpha", "Beta"}));
  auto manager = Manager("Beta");
  VX::Testing::OnDialog(CategoryDialog::kDialogId, [](DialogDriver& d) { d.Click(CategoryDialog::kCancelButton); });
  host_.RunOpen([&](DialogDriver& d) {
    d.SelectPopUpItem(kPopUp, "New Category...");
    EXPECT_EQ(Entries(d), (std::vector<std::string>{"Alpha", "Beta*", "-", "No Category", "New Category..."}));
  });
  EXPECT_EQ(manager->GetSelectedName(), QN::UniString("Beta"));
  EXPECT_EQ(observer_.calls, 1);
  EXPECT_EQ(Inserts(), 0u);
}

// Created and chosen as typed, also with letters outside the 8-bit code page.
TEST_F(CategoryPopupTest, ANewCategoryIsCreatedOnTheServerAndChosen) {
  for (const char* typed : {"Delta", "Łódź Ost"}) {
    SCOPED_TRACE(typed);
    Open(ServerWithCategories({"Alpha"}));
    observer_.calls = 0;
    auto manager = Manager("");
    QN::UniString title, proposed, okText;
    VX::Testing::OnDialog(CategoryDialog::kDialogId, [&](DialogDriver& d) {
      title = d.Title();
      okText = d.Text(CategoryDialog::kOkButton);
      proposed = d.Text(CategoryDialog::kNameEdit);
      d.SetText(CategoryDialog::kNameEdit, typed);
      d.Click(CategoryDialog::kOkButton);
    });
    host_.RunOpen([&](DialogDriver& d) {
      d.SelectPopUpItem(kPopUp, "New Category...");
      EXPECT_EQ(Entries(d),
                (std::vector<std::string>{"Alpha", std::string(typed) + "*", "-", "No Category", "New Category..."}));
    });
    EXPECT_EQ(title, QN::UniString("Create Project Category"));
    EXPECT_EQ(okText, QN::UniString("Create"));
    EXPECT_EQ(proposed, QN::UniString("New Category"));
    EXPECT_EQ(manager->GetSelectedName(), QN::UniString(typed));
    EXPECT_EQ(observer_.calls, 1);
    EXPECT_EQ(Inserts(), 1u);
    Core::ProjectRepositoryManager::Category created;
    EXPECT_TRUE(
        Core::ServerConnectionManager::GetInstance().GetProjectManager()->FindCustomProjectCategory(typed, created));
  }
}

TEST_F(CategoryPopupTest, WithoutASessionTheListIsEmptyAndANewNameIsOnlyTakenAsTheChoice) {
  Open(ServerWithCategories({"Alpha"}));
  OVProjectCategoryPopupManager manager(popUp_, nullptr);
  VX::Testing::OnDialog(CategoryDialog::kDialogId, [](DialogDriver& d) {
    d.SetText(CategoryDialog::kNameEdit, "Delta");
    d.Click(CategoryDialog::kOkButton);
  });
  host_.RunOpen([&](DialogDriver& d) {
    EXPECT_EQ(Entries(d), (std::vector<std::string>{"-", "No Category*", "New Category..."}));
    d.SelectPopUpItem(kPopUp, "New Category...");
    EXPECT_EQ(Entries(d), (std::vector<std::string>{"-", "No Category", "New Category..."}));
  });
  EXPECT_EQ(manager.GetSelectedName(), QN::UniString("Delta"));
  EXPECT_EQ(Inserts(), 0u);
  manager.FillCategoryNameList();
  EXPECT_EQ(manager.GetSelectedName(), QN::UniString("Delta")) << "a reload without a session changes nothing";

  manager.SetProjectRepositoryManager(Core::ServerConnectionManager::GetInstance().GetProjectManager());
  manager.FillCategoryNameList();
  manager.FillPopup();
  host_.RunOpen([&](DialogDriver& d) {
    EXPECT_EQ(Entries(d), (std::vector<std::string>{"Alpha", "-", "No Category*", "New Category..."}));
  });
}

// The share dialog refreshes its pop-up again when the server search ends, and that can come from the
// message loop of the waiting dialog of a refresh still running. The nested refresh must not block, and of
// the two reads the newest one answered decides the list: the nested read's own wait is turned away while
// the held one keeps the worker, so the held read's answer stays; a nested read of another server that is
// answered first is not overwritten by the older answer.
class NestedRefreshTest : public CategoryPopupTest {
 protected:
  void SetUp() override {
    CategoryPopupTest::SetUp();
    SetAsyncTaskDialogExecutingImplementationForCore();
    ServerSim::World::Builder builder;
    builder.Server("srv1", 5678).Module(14).User("anna", "pw").Administrator().Category("Alpha").Category("Beta");
    builder.Server("srv2", 5678).Module(14).User("anna", "pw").Administrator().Category("Gamma");
    Open(builder.Build());
  }
  void TearDown() override {
    World().OpenAllGates();
    Core::SetUserAsyncTaskExecutingImplementation(nullptr);
    CategoryPopupTest::TearDown();
  }
  // A session of its own to `server`, beside the connection manager's one.
  static OVProjectCategoryPopupManager::Session SessionTo(const char* server) {
    auto repository = QN::MakeCounted<Core::ProjectRepositoryManager>();
    EXPECT_TRUE(repository->SetConnection(server, 5678, "anna", "pw", /*factoryFlag=*/false));
    return OVProjectCategoryPopupManager::Session(repository, nullptr);
  }
  // What the share dialog does for each server chosen.
  static void Refresh(OVProjectCategoryPopupManager& manager, OVProjectCategoryPopupManager::Session session) {
    manager.SetProjectRepositoryManager(std::move(session));
    manager.FillCategoryNameList();
    manager.FillPopup();
  }
};

TEST_F(NestedRefreshTest, ARefreshDuringTheWaitNeitherBlocksNorLetsAnOlderAnswerWin) {
  struct Case {
    const char* what;
    const char* nestedServer;
    bool answeredFirst;
    std::vector<std::string> entries;
  };
  const std::vector<Case> cases = {
      {"same server, nested wait turned away",
       "srv1",
       false,
       {"Alpha", "Beta", "-", "No Category*", "New Category..."}},
      {"other server answered first", "srv2", true, {"Gamma", "-", "No Category*", "New Category..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Connected while the clock runs slow, so that only the held read shows the waiting dialog.
    QN::TestClock::SetScale(0.001);
    OVProjectCategoryPopupManager::Session nested = SessionTo(c.nestedServer);
    OVProjectCategoryPopupManager manager(popUp_, nullptr);
    auto held = World().Hold("srv1", "ProjectRepository.GetCustomProjectCategories");
    // The clock runs fast only once the held read is at the server: on a busy machine a fast clock could
    // otherwise end the read's way there (its task's time limits) before it arrives.
    std::thread speedUp([&held] {
      try {
        held->WaitForArrivals();
      } catch (const std::exception&) {
        // The dialog's own wait for the arrival fails the test.
      }
      QN::TestClock::SetScale(1000);
    });
    QN::ScopeExit joinSpeedUp([&speedUp] { speedUp.join(); });
    bool waited = false;
    VX::Testing::OnDialog(AsyncTaskDialog::kDialogId, [&](DialogDriver&) {
      waited = true;
      held->WaitForArrivals();
      if (c.answeredFirst) {
        // The held read ends first at the server, then the nested one is answered within its wait.
        held->Open();
        QN::TestClock::SetScale(0.001);
      }
      Refresh(manager, nested);
      held->Open();
    });
    Refresh(manager, Core::ServerConnectionManager::GetInstance().GetProjectManager());
    EXPECT_TRUE(waited) << "the held read showed the waiting dialog";
    host_.RunOpen([&](DialogDriver& d) { EXPECT_EQ(Entries(d), c.entries); });
    VX::Testing::VerifyAllUsed();
  }
}

class CategoryDialogTest : public OVCTest::ManagementWorldTest {
 protected:
  void SetUp() override {
    ManagementWorldTest::SetUp();
    Open(ServerWithCategories({"Alpha"}));
  }
};

TEST_F(CategoryDialogTest, ANameTheServerHasAlreadyIsRefusedWithAnAlertNamingIt) {
  QN::UniString name("Draft");
  CategoryDialog dialog(name, /*create=*/false);
  VX::Testing::OnDialog(CategoryDialog::kDialogId, [&](DialogDriver& d) {
    EXPECT_EQ(d.Title(), QN::UniString("Edit Project Category"));
    EXPECT_EQ(d.Text(CategoryDialog::kNameEdit), QN::UniString("Draft"));
    d.SetText(CategoryDialog::kNameEdit, "Alpha");
    VX::Testing::ExpectAlert(32016, 1);
    EXPECT_FALSE(dialog.SendCloseRequest(VX::kAccept)) << "OK keeps the dialog open";
    ASSERT_EQ(VX::Testing::GetAlerts().size(), 1u);
    EXPECT_EQ(VX::Testing::GetAlerts()[0].message, QN::UniString("A category with name \"Alpha\" already exists."));
    d.SetText(CategoryDialog::kNameEdit, "Omega");
    d.Click(CategoryDialog::kOkButton);
  });
  EXPECT_TRUE(dialog.Invoke());
  EXPECT_EQ(name, QN::UniString("Omega"));
}

TEST_F(CategoryDialogTest, OkIsEnabledOnlyWithAName) {
  QN::UniString name("");
  CategoryDialog dialog(name, /*create=*/false);
  VX::Testing::OnDialog(CategoryDialog::kDialogId, [&](DialogDriver& d) {
    EXPECT_FALSE(d.IsEnabled(CategoryDialog::kOkButton)) << "opened without a name";
    d.Type(CategoryDialog::kNameEdit, "A");
    EXPECT_TRUE(d.IsEnabled(CategoryDialog::kOkButton));
    d.SetText(CategoryDialog::kNameEdit, "");
    EXPECT_FALSE(d.IsEnabled(CategoryDialog::kOkButton));
    d.Click(CategoryDialog::kCancelButton);
  });
  EXPECT_FALSE(dialog.Invoke());
  EXPECT_TRUE(name.IsEmpty()) << "the caller's string follows the edit";
}

TEST_F(CategoryDialogTest, WideningMovesTheButtonsAndWidensTheName) {
  QN::UniString name("Draft");
  CategoryDialog dialog(name, /*create=*/false);
  VX::Testing::OnDialog(CategoryDialog::kDialogId, [&](DialogDriver& d) {
    OVCTest::ExpectHorizontalResize(d, 30, 4, {CategoryDialog::kOkButton, CategoryDialog::kCancelButton},
                                    {CategoryDialog::kNameLabel, CategoryDialog::kNameEdit});
    d.Click(CategoryDialog::kCancelButton);
  });
  dialog.Invoke();
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::GUI
