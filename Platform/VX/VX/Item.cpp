/*
 * Implements the views through which dialogs read and change the item state that a panel owns. A
 * view registers with its item when built and unregisters when destroyed, and its accessors go
 * through GetData, which rejects an orphaned view. Moves and size changes all end in SetRect, so
 * its side effects on lists and tab pages happen however the rectangle is changed. The focus is
 * one record shared by all panels.
 */
#include <VX/Item.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <QN/Exceptions.hpp>
#include <QN/ThreadChecker.hpp>
#include <VX/ItemData.hpp>
#include <VX/ItemObserver.hpp>
#include <VX/Panel.hpp>
#include <VX/PanelAccess.hpp>
#include <VX/TabPage.hpp>

namespace VX {

namespace {

// The item that has the keyboard focus, with a token that tells whether its panel still exists.
struct Focus {
  ItemData* item = nullptr;
  std::weak_ptr<bool> alive;
};

Focus& CurrentFocus() {
  static Focus focus;
  return focus;
}

}  // namespace

// An expired token means the stored pointer may dangle, so it is not returned. A token that was
// never set also counts as expired, which gives null before the first SetFocus.
ItemData* FocusedItem() {
  Focus& focus = CurrentFocus();
  return focus.alive.expired() ? nullptr : focus.item;
}

ItemData& Item::Find(const Panel& panel, short index) {
  QN_CHECK_USER_INTERFACE_THREAD();
  return panel.GetItemData(index);
}

Item::Item(const Panel& panel, short index) : data_(&Find(panel, index)) { data_->AddView(*this); }

Item::Item(const Panel& panel, short index, std::initializer_list<ItemKind> kinds, const char* className)
    : data_(&Find(panel, index)) {
  // The kind is checked before AddView because a constructor that throws runs no ~Item, and a view
  // registered earlier would stay in the item's list as a dangling pointer.
  if (std::find(kinds.begin(), kinds.end(), data_->GetKind()) == kinds.end()) {
    std::string message = "Item " + std::to_string(index) + " of panel " + std::to_string(panel.GetResourceId()) +
                          " is a " + std::string(ItemKindName(data_->GetKind())) + ", not a " + className + ".";
    QN_THROW(QN::IllegalTypeException, message.c_str());
  }
  data_->AddView(*this);
}

// An orphaned view has no item left to unregister from.
Item::~Item() {
  if (data_ != nullptr) data_->RemoveView(*this);
}

void Item::Attach(ItemObserver& observer) { QN::EventSource::Attach(observer); }

void Item::Detach(ItemObserver& observer) { QN::EventSource::Detach(observer); }

ItemData& Item::GetData() const {
  if (data_ == nullptr) QN_THROW(QN::NullReferenceException, "Null reference.");
  QN_CHECK_USER_INTERFACE_THREAD();
  return *data_;
}

Panel& Item::GetPanel() const { return GetData().GetPanel(); }

short Item::GetIndex() const { return GetData().GetIndex(); }

ItemKind Item::GetKind() const { return GetData().GetKind(); }

Rect Item::GetRect() const { return GetData().rect; }

void Item::SetRect(const Rect& rect) {
  ItemData& data = GetData();
  int dw = rect.GetWidth() - data.rect.GetWidth();
  int dh = rect.GetHeight() - data.rect.GetHeight();
  data.rect = rect;
  ++data.redraws;
  // List items widen or narrow by the same amount as the box: going from 100 to 120 pixels adds 20
  // to the item width, keeping any difference there was between the two.
  if (data.IsListBoxKind()) data.list->itemWidth += dw;
  if ((dw != 0 || dh != 0) && data.IsTabKind()) {
    // The loop runs over a copy, so a change to the item's page list during FollowTabControl
    // cannot invalidate the iteration. A pure move skips the pages.
    for (TabPage* page : std::vector<TabPage*>(data.pages)) page->FollowTabControl(dw, dh);
  }
}

void Item::SetPosition(int x, int y) {
  Rect rect = GetRect();
  rect.MoveTo(x, y);
  SetRect(rect);
}

void Item::SetSize(int width, int height) {
  Rect rect = GetRect();
  rect.SetWidth(width);
  rect.SetHeight(height);
  SetRect(rect);
}

void Item::Move(int dx, int dy) { MoveAndResize(dx, dy, 0, 0); }

void Item::Resize(int dw, int dh) { MoveAndResize(0, 0, dw, dh); }

// Both changes are applied to one rectangle and stored once, so the item counts a single redraw.
// Left 10 and right 30 with dx 5 and dw 10 become left 15 and right 45.
void Item::MoveAndResize(int dx, int dy, int dw, int dh) {
  Rect rect = GetRect();
  rect.Offset(dx, dy);
  rect.Resize(dw, dh);
  SetRect(rect);
}

void Item::Show() { SetVisibility(true); }

void Item::Hide() { SetVisibility(false); }

void Item::SetVisibility(bool visible) { GetData().visible = visible; }

bool Item::IsVisible() const { return GetData().visible; }

void Item::Enable() { SetStatus(true); }

void Item::Disable() { SetStatus(false); }

void Item::SetStatus(bool enabled) { GetData().enabled = enabled; }

bool Item::IsEnabled() const { return GetData().enabled; }

void Item::SetFocus() {
  ItemData& data = GetData();
  Focus& focus = CurrentFocus();
  focus.item = &data;
  // The token must come from the same panel as the item, since FocusedItem judges the item pointer
  // by it alone.
  focus.alive = PanelAccess::GetAliveToken(data.GetPanel());
}

bool Item::IsFocused() const { return FocusedItem() == &GetData(); }

short Item::GetFontSize() const { return GetData().fontSize; }

void Item::SetFontSize(short size) { GetData().fontSize = size; }

short Item::GetFontStyle() const { return GetData().fontStyle; }

void Item::SetFontStyle(short style) { GetData().fontStyle = style; }

QN::UniString Item::GetToolTipText() const { return GetData().toolTip; }

void Item::SetToolTipText(const QN::UniString& text) { GetData().toolTip = text; }

void Item::Redraw() { ++GetData().redraws; }

uint64_t Item::GetRedrawCount() const { return GetData().redraws; }

// An action may destroy views or the whole panel, so the loop walks a copy of the list. The token
// is tested before `item` is touched again, because the item goes away with its panel. Views added
// by an action are not called in this round.
void Item::ForEachView(ItemData& item, const std::function<void(Item&)>& action) {
  std::weak_ptr<bool> alive = PanelAccess::GetAliveToken(item.GetPanel());
  std::vector<Item*> views = item.GetViews();
  for (Item* view : views) {
    if (alive.expired()) return;
    const std::vector<Item*>& current = item.GetViews();
    if (std::find(current.begin(), current.end(), view) == current.end()) continue;  // gone meanwhile
    action(*view);
  }
}

}  // namespace VX
