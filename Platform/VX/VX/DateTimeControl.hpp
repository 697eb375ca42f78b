#pragma once

#include <VX/DateTimeObserver.hpp>
#include <VX/Item.hpp>
#include <cstdint>

namespace VX {

// A date or a time, as base-library time (seconds since 1970); DateTimeChanged when the user changes it.
class DateTimeControl : public Item {
 public:
  DateTimeControl(const Panel& panel, short index)
      : Item(panel, index, {ItemKind::DateControl, ItemKind::TimeControl}, "VX::DateTimeControl") {}
  void Attach(DateTimeObserver& observer) { Item::Attach(observer); }
  void Detach(DateTimeObserver& observer) { Item::Detach(observer); }
  int64_t GetValue() const;
  void SetValue(int64_t time);
};

}  // namespace VX
