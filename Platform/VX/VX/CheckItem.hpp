#pragma once

#include <VX/CheckItemObserver.hpp>
#include <VX/TextItem.hpp>

namespace VX {

// A check box or a push check (a button that stays pressed); a click toggles it and sends CheckItemChanged.
class CheckItem : public TextItem {
 public:
  void Attach(CheckItemObserver& observer) { Item::Attach(observer); }
  void Detach(CheckItemObserver& observer) { Item::Detach(observer); }
  bool IsChecked() const;
  void Check() { SetState(true); }
  void Uncheck() { SetState(false); }
  void SetState(bool checked);

 protected:
  CheckItem(const Panel& panel, short index, ItemKind kind, const char* className)
      : TextItem(panel, index, {kind}, className) {}
};

}  // namespace VX
