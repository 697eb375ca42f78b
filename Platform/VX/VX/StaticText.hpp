#pragma once

#include <VX/StaticTextObserver.hpp>
#include <VX/TextItem.hpp>

namespace VX {

// A text the user reads, aligned left, centred or right; StaticTextClicked when clicked.
class StaticText : public TextItem {
 public:
  StaticText(const Panel& panel, short index)
      : TextItem(panel, index, {ItemKind::LeftText, ItemKind::CenterText, ItemKind::RightText}, "VX::StaticText") {}
  void Attach(StaticTextObserver& observer) { Item::Attach(observer); }
  void Detach(StaticTextObserver& observer) { Item::Detach(observer); }
};

}  // namespace VX
