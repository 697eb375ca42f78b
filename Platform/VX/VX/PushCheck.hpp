#pragma once

#include <VX/CheckItem.hpp>
#include <VX/Icon.hpp>

namespace VX {

// A button that stays pressed until clicked again, with a text or an icon.
class PushCheck : public CheckItem {
 public:
  PushCheck(const Panel& panel, short index) : CheckItem(panel, index, ItemKind::PushCheck, "VX::PushCheck") {}
  Icon GetIcon() const;
  void SetIcon(const Icon& icon);
};

}  // namespace VX
