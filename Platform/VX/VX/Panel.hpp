#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QN/EventSource.hpp>
#include <QN/String.hpp>
#include <QN/UniString.hpp>
#include <VX/Geometry.hpp>
#include <VX/Resources.hpp>

namespace VX {

class ItemData;
class PanelObserver;
class PanelAccess;

// A window's content built from a dialog layout: its items, its observers and its life (built, open,
// closed). Dialogs, palettes and tab pages are panels. There is no screen: a panel is a model of what a
// person would see, and the test driver (VX::Testing) acts on it as a person would.
//
// A panel whose layout cannot be found is not valid: it has no items, and using an item of it fails.
//
// Thread rules: user-interface thread only. Debug builds abort on other threads.
class Panel : public QN::EventSource {
 public:
  enum class State { Built, Open, Closed };

  ~Panel() override;
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  void Attach(PanelObserver& observer);
  void Detach(PanelObserver& observer);

  bool IsValid() const { return valid_; }
  ResourceId GetResourceId() const { return id_; }
  int64_t GetResourceModule() const { return module_; }
  PanelKind GetKind() const { return kind_; }
  State GetState() const { return state_; }
  bool IsOpen() const { return state_ == State::Open; }
  // Shown to the user: open, and for a tab page also on a shown tab control.
  virtual bool IsVisible() const;
  // The panel that holds this one's tab control (tab pages), else null.
  Panel* GetParentPanel() const { return parent_; }

  short GetItemCount() const { return static_cast<short>(items_.size()); }
  // REQUIRES: 1 <= index <= GetItemCount(); otherwise throws QN::IllegalArgumentException.
  ItemData& GetItemData(short index) const;

  int GetClientWidth() const { return width_; }
  int GetClientHeight() const { return height_; }
  Rect GetClientRect() const { return Rect(0, 0, width_, height_); }

  const QN::UniString& GetTitle() const { return title_; }
  void SetTitle(const QN::UniString& title);
  void SetTitle(const QN::String& title) { SetTitle(title.ToUniString()); }
  void SetTitle(const char* utf8) { SetTitle(QN::UniString(utf8)); }
  // The help anchor of the panel: its help table's, or "DLG_<id>" without one.
  QN::UniString GetAnchor() const;
  // The help anchor of an item: the help table's, or "<kind>_<index>" without one.
  QN::UniString GetItemAnchor(short index) const;

  // Idle events (PanelObserver::PanelIdle) reach only panels that enabled them.
  void EnableIdleEvent(bool sendToChildren = false);
  void DisableIdleEvent();
  bool IsIdleEventEnabled() const { return idleEnabled_; }

  // Brackets a group of item moves and resizes, which the panel then shows at once. Brackets nest.
  void BeginMoveResizeItems();
  // REQUIRES: a bracket is open; otherwise throws QN::LogicErrorException.
  void EndMoveResizeItems();
  bool IsInMoveResize() const { return moveResizeDepth_ > 0; }

  // Registers a key (a character code, or a special key code below 0) with modifier flags; the returned id
  // comes back in PanelHotkeyPressed.
  short RegisterHotKey(short key, short modifiers = 0);
  void UnregisterHotKey(short keyId);
  // The id of a registered key, or 0.
  short FindHotKey(short key, short modifiers) const;

  void EnableDragAndDropEvent() { dragAndDrop_ = true; }
  void DisableDragAndDropEvent() { dragAndDrop_ = false; }
  bool IsDragAndDropEventEnabled() const { return dragAndDrop_; }

  // The layout's grow value (0 fixed size, 1 horizontally, 2 vertically, 3 both) and initial position.
  short GetGrowType() const { return grow_; }

  // How many times the panel was shown anew (BeginMoveResizeItems brackets and explicit redraws).
  uint64_t GetRedrawCount() const { return redraws_; }

 protected:
  // Builds the panel from the layout `id` of `module` (ActiveResModule: the module active now). A tab page
  // names the panel that holds its tab control.
  Panel(PanelKind kind, int64_t module, ResourceId id, Panel* parent = nullptr);
  // Builds the panel from a layout made at run time.
  Panel(const DialogResource& layout, int64_t module);

  // Life steps, used by the panel kinds: open (PanelOpened), ask to close (PanelCloseRequested; returns
  // whether it was accepted), close (PanelClosed). Tab pages on the panel follow its opening and closing.
  void Open();
  bool AskToClose(short response);
  void Close();
  // Changes the size by (dx, dy) and tells the observers (PanelResized).
  void ChangeSize(int dx, int dy);

 private:
  friend class PanelAccess;

  void Build(const DialogResource& layout);

  bool valid_ = false;
  PanelKind kind_;
  int64_t module_;
  ResourceId id_ = 0;
  Panel* parent_ = nullptr;
  State state_ = State::Built;
  int width_ = 0;
  int height_ = 0;
  short grow_ = 0;

 protected:
  // The top-left corner of the window on the screen: the layout's position, else centred on the monitor.
  Point position_;

 private:
  QN::UniString title_;
  QN::UniString anchor_;
  std::vector<std::unique_ptr<ItemData>> items_;
  bool idleEnabled_ = false;
  int moveResizeDepth_ = 0;
  uint64_t redraws_ = 0;
  bool dragAndDrop_ = false;
  struct HotKey {
    short id;
    short key;
    short modifiers;
  };
  std::vector<HotKey> hotKeys_;
  short nextHotKeyId_ = 1;
  std::shared_ptr<bool> alive_;
};

}  // namespace VX
