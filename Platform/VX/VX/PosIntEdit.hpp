#pragma once

#include <VX/Item.hpp>
#include <VX/PosIntEditObserver.hpp>
#include <cstdint>

namespace VX {

// An edit of a whole number within a range; its text is the number. PosIntEditChanged when edited.
class PosIntEdit : public Item {
 public:
  PosIntEdit(const Panel& panel, short index) : Item(panel, index, {ItemKind::PosIntEdit}, "VX::PosIntEdit") {}
  void Attach(PosIntEditObserver& observer) { Item::Attach(observer); }
  void Detach(PosIntEditObserver& observer) { Item::Detach(observer); }
  int64_t GetValue() const;
  void SetValue(int64_t value);
  int64_t GetMin() const;
  int64_t GetMax() const;
  void SetMin(int64_t minimum);
  void SetMax(int64_t maximum);
};

}  // namespace VX
