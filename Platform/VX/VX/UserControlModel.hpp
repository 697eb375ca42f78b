#pragma once

#include <cstdint>
#include <vector>

#include <QN/UniString.hpp>
#include <VX/Icon.hpp>

namespace VX {

// What the test driver needs of a user control that shows a menu (the pop-up buttons of WB): its entries
// and choosing one, which sets the control's value.
class UserControlModel {
 public:
  struct Entry {
    QN::UniString text;
    bool enabled = true;
    bool checked = false;
    bool separator = false;
    Icon icon;
  };

  virtual std::vector<Entry> GetEntries() const = 0;
  // The control's value after entry `number` (1-based) was chosen.
  virtual int64_t ValueForChoice(short number) const = 0;
  // The entry (1-based) whose text and icon the closed control shows, 0 when it shows its own text and icon.
  virtual short GetShownEntry() const { return 0; }

 protected:
  ~UserControlModel() = default;
};

}  // namespace VX
