#pragma once

#include <VX/BarControlObserver.hpp>
#include <VX/Item.hpp>
#include <cstdint>

namespace VX {

// A bar (slider or progress) with a value within a range; BarControlChanged when the user moves it.
class BarControl : public Item {
 public:
  BarControl(const Panel& panel, short index) : Item(panel, index, {ItemKind::BarControl}, "VX::BarControl") {}
  void Attach(BarControlObserver& observer) { Item::Attach(observer); }
  void Detach(BarControlObserver& observer) { Item::Detach(observer); }
  int64_t GetValue() const;
  void SetValue(int64_t value);
  int64_t GetMin() const;
  int64_t GetMax() const;
  void SetMin(int64_t minimum);
  void SetMax(int64_t maximum);
};

}  // namespace VX
