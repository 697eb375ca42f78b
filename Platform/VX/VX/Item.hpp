#pragma once

#include <functional>
#include <initializer_list>

#include <QN/EventSource.hpp>
#include <QN/String.hpp>
#include <QN/UniString.hpp>
#include <VX/Geometry.hpp>
#include <VX/Icon.hpp>
#include <VX/Resources.hpp>

namespace VX {

class ItemData;
class ItemObserver;
class Panel;

// A view of one item of a panel, addressed by its 1-based index in the panel's layout. The item's state
// belongs to the panel; a view reads and changes it and is the event source its observers attach to, so a
// dialog keeps its views as members and compares event sources with them. Several views of one item may
// exist; each gets the item's events for its own observers.
//
// Changes made through a view are not user actions and send no events; the test driver (VX::Testing) acts
// as the user and sends them.
//
// Thread rules: user-interface thread only. Debug builds abort on other threads.
class Item : public QN::EventSource {
 public:
  // REQUIRES: the panel has the item; otherwise throws QN::IllegalArgumentException.
  Item(const Panel& panel, short index);
  ~Item() override;
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;

  void Attach(ItemObserver& observer);
  void Detach(ItemObserver& observer);

  // False once the panel is gone; every other member then throws QN::NullReferenceException.
  bool IsValid() const { return data_ != nullptr; }
  Panel& GetPanel() const;
  short GetIndex() const;
  ItemKind GetKind() const;

  Rect GetRect() const;
  void SetRect(const Rect& rect);
  Point GetPosition() const { return GetRect().GetTopLeft(); }
  int GetWidth() const { return GetRect().GetWidth(); }
  int GetHeight() const { return GetRect().GetHeight(); }
  void SetPosition(int x, int y);
  void SetSize(int width, int height);
  void Move(int dx, int dy);
  void Resize(int dw, int dh);
  void MoveAndResize(int dx, int dy, int dw, int dh);

  void Show();
  void Hide();
  void SetVisibility(bool visible);
  bool IsVisible() const;
  void Enable();
  void Disable();
  void SetStatus(bool enabled);
  bool IsEnabled() const;

  // Gives the item the keyboard focus (VXGetFocus reports it).
  void SetFocus();
  bool IsFocused() const;

  short GetFontSize() const;
  void SetFontSize(short size);
  short GetFontStyle() const;
  void SetFontStyle(short style);

  // The tooltip shown when no observer gives one (from the help table, or set here).
  QN::UniString GetToolTipText() const;
  void SetToolTipText(const QN::UniString& text);

  void Redraw();
  uint64_t GetRedrawCount() const;

  // The state behind the view, for the dialog library.
  ItemData& GetData() const;

  // Calls `action` for each view of `item` (oldest first) while the item's panel exists; the action sends an
  // event to the view's observers.
  static void ForEachView(ItemData& item, const std::function<void(Item&)>& action);

 protected:
  // A view of an item of one of `kinds`. REQUIRES: the item is of such a kind; otherwise throws
  // QN::IllegalTypeException naming `className`.
  Item(const Panel& panel, short index, std::initializer_list<ItemKind> kinds, const char* className);

 private:
  friend class Panel;
  static ItemData& Find(const Panel& panel, short index);
  void Orphan() { data_ = nullptr; }

  ItemData* data_;
};

}  // namespace VX
