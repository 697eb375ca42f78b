/*
 * Builds panels from layouts and takes them through opening, closing and resizing. The
 * constructors fill the items through Build; Open and Close then change the state, keep the shared
 * list of open panels current, carry the tab pages along and notify the observers. PanelAccess
 * uses the same private steps to deliver what comes from the user or the modal loop. Observers run
 * arbitrary code, so state is changed before they are told of it.
 */
#include <VX/Panel.hpp>

#include <algorithm>
#include <string>

#include <QN/Exceptions.hpp>
#include <VX/Item.hpp>
#include <VX/ItemData.hpp>
#include <VX/PanelAccess.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/ResourceAccess.hpp>
#include <VX/TabPage.hpp>
#include <VX/UIThread.hpp>
#include <VX/Utils.hpp>

namespace VX {

namespace {

std::vector<Panel*>& OpenPanels() {
  static std::vector<Panel*> panels;
  return panels;
}

}  // namespace

Panel::Panel(PanelKind kind, int64_t module, ResourceId id, Panel* parent)
    : kind_(kind),
      module_(ResourceAccess::ResolveModule(module)),
      id_(id),
      parent_(parent),
      alive_(std::make_shared<bool>(true)) {
  RequireUIThread("building a panel");
  // Without a layout Build does not run: the panel stays invalid with no items, and GetItemData
  // throws for any index.
  if (std::shared_ptr<const DialogResource> layout = ResourceAccess::FindDialog(id, module_)) Build(*layout);
}

Panel::Panel(const DialogResource& layout, int64_t module)
    : kind_(layout.kind),
      module_(ResourceAccess::ResolveModule(module)),
      id_(layout.id),
      alive_(std::make_shared<bool>(true)) {
  RequireUIThread("building a panel");
  Build(layout);
}

Panel::~Panel() {
  *alive_ = false;
  // A panel destroyed while still open must leave the list here, or GetOpenPanels would hand out a
  // dangling pointer. The destructor itself sends no PanelClosed.
  std::vector<Panel*>& open = OpenPanels();
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
  for (const std::unique_ptr<ItemData>& item : items_) {
    // Pages and item views can outlive the panel, so they are told to let go while the item data
    // still exists. Both loops walk copies, so a callee that changes the original list does not
    // disturb the iteration.
    for (TabPage* page : std::vector<TabPage*>(item->pages)) page->ForgetTabControl();
    for (Item* view : std::vector<Item*>(item->GetViews())) view->Orphan();
  }
}

void Panel::Build(const DialogResource& layout) {
  valid_ = true;
  width_ = layout.width;
  height_ = layout.height;
  grow_ = layout.grow;
  // Centring uses width_ and height_, so they must be set first.
  position_ = layout.position.value_or(Point{(kScreenWidth - width_) / 2, (kScreenHeight - height_) / 2});
  title_ = layout.title;
  for (const ItemResource& item : layout.items) items_.push_back(std::make_unique<ItemData>(*this, item, module_));
  if (std::shared_ptr<const HelpResource> help = ResourceAccess::FindHelp(id_, module_)) {
    anchor_ = help->anchor;
    for (const HelpItemResource& entry : help->items) {
      // A help table may name more items than the layout has; such entries are skipped because
      // GetItemData would throw and abort the construction.
      if (entry.index > GetItemCount()) continue;
      ItemData& item = GetItemData(entry.index);
      item.anchor = entry.anchor;
      item.toolTip = entry.tooltip;
    }
  }
}

void Panel::Attach(PanelObserver& observer) { QN::EventSource::Attach(observer); }

void Panel::Detach(PanelObserver& observer) { QN::EventSource::Detach(observer); }

bool Panel::IsVisible() const { return IsOpen(); }

ItemData& Panel::GetItemData(short index) const {
  if (index < 1 || index > GetItemCount()) {
    std::string message = "Panel " + std::to_string(id_) + " has no item " + std::to_string(index) + ".";
    QN_THROW(QN::IllegalArgumentException, message.c_str());
  }
  // Items are stored in numbering order, so item 1 is at position 0.
  return *items_[static_cast<size_t>(index - 1)];
}

void Panel::SetTitle(const QN::UniString& title) {
  RequireUIThread("Panel::SetTitle");
  title_ = title;
}

QN::UniString Panel::GetAnchor() const {
  if (!anchor_.IsEmpty()) return anchor_;
  return QN::UniString::Printf("DLG_%d", id_);
}

QN::UniString Panel::GetItemAnchor(short index) const {
  const ItemData& item = GetItemData(index);
  if (!item.anchor.IsEmpty()) return item.anchor;
  std::string kind(ItemKindName(item.GetKind()));
  return QN::UniString::Printf("%s_%d", kind, index);
}

void Panel::EnableIdleEvent(bool) {
  RequireUIThread("Panel::EnableIdleEvent");
  idleEnabled_ = true;
}

void Panel::DisableIdleEvent() {
  RequireUIThread("Panel::DisableIdleEvent");
  idleEnabled_ = false;
}

void Panel::BeginMoveResizeItems() {
  RequireUIThread("Panel::BeginMoveResizeItems");
  ++moveResizeDepth_;
}

void Panel::EndMoveResizeItems() {
  RequireUIThread("Panel::EndMoveResizeItems");
  if (moveResizeDepth_ == 0) QN_THROW(QN::LogicErrorException, "EndMoveResizeItems without BeginMoveResizeItems.");
  // Only closing the outermost bracket counts as a redraw: with depth 2 the first call leaves 1
  // and redraws_ unchanged, the second reaches 0 and adds one.
  if (--moveResizeDepth_ == 0) ++redraws_;
}

short Panel::RegisterHotKey(short key, short modifiers) {
  RequireUIThread("Panel::RegisterHotKey");
  // Ids start at 1, which leaves 0 free as FindHotKey's "not found". Unregistering does not give
  // an id back.
  short id = nextHotKeyId_++;
  hotKeys_.push_back(HotKey{id, key, modifiers});
  return id;
}

void Panel::UnregisterHotKey(short keyId) {
  RequireUIThread("Panel::UnregisterHotKey");
  hotKeys_.erase(std::remove_if(hotKeys_.begin(), hotKeys_.end(), [keyId](const HotKey& k) { return k.id == keyId; }),
                 hotKeys_.end());
}

// Key and modifiers must both match exactly; if a combination was registered twice, the earlier id
// is returned.
short Panel::FindHotKey(short key, short modifiers) const {
  for (const HotKey& hotKey : hotKeys_) {
    if (hotKey.key == key && hotKey.modifiers == modifiers) return hotKey.id;
  }
  return 0;
}

void Panel::Open() {
  RequireUIThread("opening a panel");
  // State and list are updated before the notification, so an observer of PanelOpened already sees
  // the panel as open.
  state_ = State::Open;
  OpenPanels().push_back(this);
  std::weak_ptr<bool> alive = alive_;
  NotifyObservers<PanelObserver>([this](PanelObserver& o) { o.PanelOpened(PanelOpenEvent(*this)); });
  // An observer may have destroyed the panel, after which items_ must not be touched.
  if (alive.expired()) return;
  for (const std::unique_ptr<ItemData>& item : items_) {
    for (TabPage* page : std::vector<TabPage*>(item->pages)) {
      // A page that is already open, for instance because a PanelOpened observer opened it, is not
      // opened and announced a second time.
      if (page->GetState() != State::Open) page->Open();
    }
  }
}

bool Panel::AskToClose(short response) {
  RequireUIThread("closing a panel");
  // The observers share this one flag, so with no observers, or none that objects, the close is
  // accepted. Nothing is closed here; the caller does that.
  bool accepted = true;
  NotifyObservers<PanelObserver>([this, response, &accepted](PanelObserver& o) {
    o.PanelCloseRequested(PanelCloseRequestEvent(*this, response), &accepted);
  });
  return accepted;
}

void Panel::Close() {
  RequireUIThread("closing a panel");
  // Makes a repeated Close harmless: PanelClosed is sent once per opening.
  if (state_ != State::Open) return;
  for (const std::unique_ptr<ItemData>& item : items_) {
    // Pages close first, so their observers hear of it while this panel still counts as open.
    for (TabPage* page : std::vector<TabPage*>(item->pages)) page->Close();
  }
  state_ = State::Closed;
  std::vector<Panel*>& open = OpenPanels();
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
  // Comes last because an observer may destroy the panel in response.
  NotifyObservers<PanelObserver>([this](PanelObserver& o) { o.PanelClosed(PanelCloseEvent(*this)); });
}

void Panel::ChangeSize(int dx, int dy) {
  width_ += dx;
  height_ += dy;
  ++redraws_;
  NotifyObservers<PanelObserver>([this, dx, dy](PanelObserver& o) { o.PanelResized(PanelResizeEvent(*this, dx, dy)); });
}

// Returns a copy, so opening or closing panels while walking it does not invalidate the iteration,
// though a panel in it may have closed since.
std::vector<Panel*> PanelAccess::GetOpenPanels() { return OpenPanels(); }

void PanelAccess::SendIdle(Panel& panel) {
  if (!panel.IsIdleEventEnabled() || !panel.IsOpen()) return;
  panel.NotifyObservers<PanelObserver>([&panel](PanelObserver& o) { o.PanelIdle(PanelIdleEvent(panel)); });
}

void PanelAccess::ResizeByUser(Panel& panel, int dx, int dy) {
  // The entering and leaving events carry a change of (0, 0); only PanelResized from ChangeSize
  // carries the real one. For a resize by (10, -5) observers see (0, 0), (10, -5), (0, 0).
  panel.NotifyObservers<PanelObserver>(
      [&panel](PanelObserver& o) { o.PanelResizeEntered(PanelResizeEvent(panel, 0, 0)); });
  panel.ChangeSize(dx, dy);
  panel.NotifyObservers<PanelObserver>(
      [&panel](PanelObserver& o) { o.PanelResizeExited(PanelResizeEvent(panel, 0, 0)); });
}

bool PanelAccess::PressHotKey(Panel& panel, short keyId) {
  bool processed = false;
  panel.NotifyObservers<PanelObserver>(
      [&](PanelObserver& o) { o.PanelHotkeyPressed(PanelHotKeyEvent(panel, keyId), &processed); });
  return processed;
}

DragResult PanelAccess::Drag(Panel& panel, DragPhase phase, const PanelDragEvent& event) {
  DragResult result;
  // A panel that has not enabled the events gives the default result, and its observers hear
  // nothing.
  if (!panel.IsDragAndDropEventEnabled()) return result;
  panel.NotifyObservers<PanelObserver>([&](PanelObserver& o) {
    switch (phase) {
      case DragPhase::Entered:
        o.PanelDragEntered(event, &result);
        break;
      case DragPhase::Moved:
        o.PanelDragMoved(event, &result);
        break;
      case DragPhase::Dropped:
        o.PanelDropped(event, &result);
        break;
    }
  });
  return result;
}

ItemData& PanelAccess::AddItem(Panel& panel, const ItemResource& item) {
  // GetItemData finds items by position, so a gap or a duplicate would break the numbering: with 3
  // items only index 4 is accepted.
  if (item.index != panel.GetItemCount() + 1) QN_THROW(QN::IllegalArgumentException, "Items are added in order.");
  panel.items_.push_back(std::make_unique<ItemData>(panel, item, panel.module_));
  return *panel.items_.back();
}

void PanelAccess::SetClientSize(Panel& panel, int width, int height) {
  panel.width_ = width;
  panel.height_ = height;
}

}  // namespace VX
