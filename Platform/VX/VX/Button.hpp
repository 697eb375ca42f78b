#pragma once

#include <VX/Item.hpp>
#include <VX/ItemObservers.hpp>

namespace VX {

// A push button; a click sends ButtonClicked.
class Button : public TextItem {
 public:
  Button(const Panel& panel, short index) : TextItem(panel, index, {ItemKind::Button}, "VX::Button") {}
  void Attach(ButtonItemObserver& observer) { Item::Attach(observer); }
  void Detach(ButtonItemObserver& observer) { Item::Detach(observer); }
};

// A button that shows an icon.
class IconButton : public Item {
 public:
  IconButton(const Panel& panel, short index) : Item(panel, index, {ItemKind::IconButton}, "VX::IconButton") {}
  void Attach(ButtonItemObserver& observer) { Item::Attach(observer); }
  void Detach(ButtonItemObserver& observer) { Item::Detach(observer); }
  Icon GetIcon() const;
  void SetIcon(const Icon& icon);
};

// An item that shows an icon.
class IconItem : public Item {
 public:
  IconItem(const Panel& panel, short index) : Item(panel, index, {ItemKind::Icon}, "VX::IconItem") {}
  Icon GetIcon() const;
  void SetIcon(const Icon& icon);
};

// A text the user reads; StaticTextClicked when clicked.
class StaticText : public TextItem {
 public:
  StaticText(const Panel& panel, short index)
      : TextItem(panel, index, {ItemKind::LeftText, ItemKind::CenterText, ItemKind::RightText}, "VX::StaticText") {}
  void Attach(StaticTextObserver& observer) { Item::Attach(observer); }
  void Detach(StaticTextObserver& observer) { Item::Detach(observer); }
};

class LeftText : public StaticText {
 public:
  using StaticText::StaticText;
};

class CenterText : public StaticText {
 public:
  using StaticText::StaticText;
};

class RightText : public StaticText {
 public:
  using StaticText::StaticText;
};

// A line between groups of items.
class Separator : public Item {
 public:
  Separator(const Panel& panel, short index) : Item(panel, index, {ItemKind::Separator}, "VX::Separator") {}
};

// A frame with a title around a group of items.
class GroupBox : public TextItem {
 public:
  GroupBox(const Panel& panel, short index) : TextItem(panel, index, {ItemKind::GroupBox}, "VX::GroupBox") {}
};

}  // namespace VX
