/*
 * Tests a dialog that stacks roll-down panels, each holding a tab page, above its OK and Cancel
 * buttons. SettingsDialog builds the panels in its constructor by going from the surface to a
 * group to its panels, and takes the pages down again in its destructor. The tests check the
 * stacked geometry, with an ordinary and a taller page, and then operate the pages and buttons
 * through a DialogDriver while Invoke runs.
 */
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include <OVCTest/DialogTest.hpp>
#include <VX/ItemData.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/TabControl.hpp>
#include <VX/TabPage.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>
#include <WR/RollDownModalDialog.hpp>

namespace {

using VX::Testing::DialogDriver;

// Page 802 is taller than the 300 pixels a panel usually gives: its button spans y 310 to 334 and
// would be out of sight without the extra height.
constexpr const char* kPages = R"(
dialog 800 page
  size 400 200
  item 1 textedit 10 10 200 23

dialog 801 page
  size 400 200
  item 1 checkbox 10 10 200 18 "Keep"

dialog 802 page
  size 400 340
  item 1 button 10 310 90 24 "Last"
)";

// A dialog of two roll-down panels, each with its page, built the way the project settings dialogs are.
class SettingsDialog : public WR::RollDownModalDialog, public VX::PanelObserver {
 public:
  explicit SettingsDialog(int64_t module, std::array<VX::ResourceId, 2> pages = {800, 801})
      : WR::RollDownModalDialog("OK", 100, "Cancel", 100) {
    SetTitle("Project Settings");
    WR::IRollDownSurface* surface = GetRollDownSurface();
    WR::IRollPanelGroup* group = surface->GetPanelGroup();
    const char* titles[] = {"General", "Backups"};
    for (int i = 0; i < 2; ++i) {
      WR::IRollPanel* panel = group->CreatePanel();
      panel->SetTitle(titles[i]);
      panel->SetIcon(VX::Icon(9205 + i, module));
      panel->SetState(i == 0 ? 1 : 3);
      // The page is allocated here and has to be freed by this class; the destructor finds it
      // again as tab page 1 of its panel.
      pages_[i] = new VX::TabPage(panel->GetTabControl(), module, pages[i]);
    }
    surface->ShowGroup(group);
    Attach(static_cast<VX::PanelObserver&>(*this));
  }
  // Runs before the base class is destroyed, so the surface, its group and the tab controls can
  // still be reached. Panels and groups are numbered from 1.
  ~SettingsDialog() override {
    Detach(static_cast<VX::PanelObserver&>(*this));
    WR::IRollPanelGroup* group = GetRollDownSurface()->GetGroup(1);
    for (short i = 1; i <= group->GetPanelCount(); ++i) delete group->GetPanel(i)->GetTabControl().GetTabPage(1);
  }
  void PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) override {
    // Turns down the first accepted close only. A cancelled close passes untouched, so it neither
    // gets refused nor uses up the refusal.
    if (event.IsAccepted() && refuseOnce) {
      refuseOnce = false;
      *accepted = false;
    }
  }
  bool refuseOnce = true;

 private:
  VX::TabPage* pages_[2] = {};
};

class RollDownTest : public OVCTest::DialogTest {
 protected:
  OVCTest::TextResources resources_{kPages};
};

TEST_F(RollDownTest, PanelsStackWithTheirPagesAndTheButtonsCloseTheDialog) {
  SettingsDialog dialog(resources_.GetModule());
  WR::IRollPanelGroup* group = dialog.GetRollDownSurface()->GetGroup(1);
  ASSERT_EQ(group->GetPanelCount(), 2);
  EXPECT_EQ(dialog.GetRollDownSurface()->GetShownGroup(), group);
  EXPECT_EQ(group->GetPanel(2)->GetTitle(), QN::UniString("Backups"));
  EXPECT_EQ(group->GetPanel(2)->GetState(), 3);
  // The y axis points down, so a greater top means the second panel lies below the first.
  EXPECT_GT(group->GetPanel(2)->GetTabControl().GetRect().GetTop(),
            group->GetPanel(1)->GetTabControl().GetRect().GetBottom());
  // The dialog is assembled in code and has no layout id, which is why the scripts below find it
  // by its type.
  EXPECT_EQ(dialog.GetResourceId(), 0);

  VX::Testing::OnDialog<SettingsDialog>([](DialogDriver& d) {
    EXPECT_EQ(d.Title(), QN::UniString("Project Settings"));
    EXPECT_EQ(d.Text(1), QN::UniString("OK"));
    EXPECT_GT(d.RectOf(1).GetTop(), d.RectOf(4).GetBottom());  // the buttons lie under the panels
    // Items on a page are addressed by the page's own numbers, so item 1 here is not the dialog's
    // OK button.
    d.Page(800).SetText(1, "Tower");
    d.Page(801).Click(1);
    EXPECT_TRUE(d.Page(801).IsChecked(1));
    d.Click(1);  // refused once by the dialog's own check
    // Lets the refused close run its course before the second click, which must then succeed.
    d.Pump();
    d.Click(1);
  });
  EXPECT_TRUE(dialog.Invoke());
}

// Each panel shows its title above its area, and a page laid out taller than the usual area gets all its
// height, its items where its layout puts them.
TEST_F(RollDownTest, PanelsShowTheirTitlesAndFitATallerPage) {
  SettingsDialog dialog(resources_.GetModule(), {802, 801});
  WR::IRollPanelGroup* group = dialog.GetRollDownSurface()->GetGroup(1);
  const VX::Rect tall = group->GetPanel(1)->GetTabControl().GetRect();
  // The area grows to the height of the page's layout, from the usual 300 to 340.
  EXPECT_EQ(tall.GetHeight(), 340);
  const VX::TabPage& page = *group->GetPanel(1)->GetTabControl().GetTabPage(1);
  EXPECT_EQ(page.GetClientHeight(), 340);
  // The button stays where the layout put it; the page is neither squeezed nor shifted to fit.
  EXPECT_EQ(page.GetItemData(1).rect.GetTop(), 310);
  EXPECT_EQ(group->GetPanel(2)->GetTabControl().GetRect().GetHeight(), 300) << "a shorter page keeps the usual area";
  EXPECT_GT(group->GetPanel(2)->GetTabControl().GetRect().GetTop(), tall.GetBottom());
  EXPECT_GT(dialog.GetItemData(1).rect.GetTop(), group->GetPanel(2)->GetTabControl().GetRect().GetBottom());
  EXPECT_LE(dialog.GetItemData(1).rect.GetBottom(), dialog.GetClientHeight()) << "the buttons inside the dialog";
  std::vector<std::pair<QN::UniString, int>> titles;
  // Titles are recognised by their item kind and collected in item order. Exactly two are
  // expected, so another left-aligned text in the dialog itself would fail the count.
  for (short item = 1; item <= dialog.GetItemCount(); ++item) {
    const VX::ItemData& data = dialog.GetItemData(item);
    if (data.GetKind() == VX::ItemKind::LeftText) titles.emplace_back(data.text, data.rect.GetBottom());
  }
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[0].first, QN::UniString("General"));
  EXPECT_LE(titles[0].second, tall.GetTop());
  EXPECT_EQ(titles[1].first, QN::UniString("Backups"));
  EXPECT_LE(titles[1].second, group->GetPanel(2)->GetTabControl().GetRect().GetTop());
  // Together with the check above, this places the second title in the gap between the two areas.
  EXPECT_GT(titles[1].second, tall.GetBottom());
}

TEST_F(RollDownTest, CancelButtonCancels) {
  SettingsDialog dialog(resources_.GetModule());
  VX::Testing::OnDialog<SettingsDialog>([](DialogDriver& d) { d.Click(2); });
  // A cancelled dialog makes Invoke return false, and the response is the number of the button
  // clicked.
  EXPECT_FALSE(dialog.Invoke());
  EXPECT_EQ(dialog.GetResponse(), 2);
}

}  // namespace
