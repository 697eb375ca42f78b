/*
 * Ties a panel to the item data of its tab control: the page enters itself in the page list there
 * when built and leaves it when destroyed. Once ForgetTabControl has run, the page is no longer
 * visible and its destructor leaves the list alone.
 */
#include <VX/TabPage.hpp>

#include <algorithm>

#include <VX/Dialog.hpp>
#include <VX/ItemData.hpp>
#include <VX/PanelAccess.hpp>
#include <VX/TabControl.hpp>

namespace VX {

TabPage::TabPage(const TabControl& tabControl, int64_t module, ResourceId id)
    : Panel(PanelKind::TabPage, module, id, &tabControl.GetPanel()), tabControl_(&tabControl.GetData()) {
  tabControl_->pages.push_back(this);
  if (tabControl_->value == 0) tabControl_->value = 1;
  PanelAccess::SetClientSize(*this, tabControl_->rect.GetWidth(), tabControl_->rect.GetHeight());
  if (GetParentPanel()->IsOpen()) Open();
}

TabPage::~TabPage() {
  if (tabControl_ == nullptr) return;
  std::vector<TabPage*>& pages = tabControl_->pages;
  auto it = std::find(pages.begin(), pages.end(), this);
  if (it == pages.end()) return;
  short number = static_cast<short>(it - pages.begin() + 1);
  pages.erase(it);
  // Keeps the selection on the same page when an earlier one goes: with page 3 of 3 selected,
  // removing page 1 makes it 2. Removing a selected last page selects the one before it, and
  // removing the only page gives 0.
  if (tabControl_->value > number || tabControl_->value > static_cast<int64_t>(pages.size())) {
    tabControl_->value = pages.empty() ? 0 : std::max<int64_t>(1, tabControl_->value - 1);
  }
}

Dialog* TabPage::GetParentDialog() const {
  Panel* parent = GetParentPanel();
  if (auto* page = dynamic_cast<TabPage*>(parent)) return page->GetParentDialog();
  return dynamic_cast<Dialog*>(parent);
}

bool TabPage::IsVisible() const {
  if (!IsOpen() || tabControl_ == nullptr || !tabControl_->IsShown()) return false;
  const std::vector<TabPage*>& pages = tabControl_->pages;
  auto it = std::find(pages.begin(), pages.end(), this);
  return it != pages.end() && it - pages.begin() + 1 == tabControl_->value;
}

void TabPage::FollowTabControl(int dw, int dh) { ChangeSize(dw, dh); }

void TabPage::ForgetTabControl() {
  tabControl_ = nullptr;
  PanelAccess::ForgetParent(*this);
}

}  // namespace VX
