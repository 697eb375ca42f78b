#pragma once

#include <VX/Icon.hpp>
#include <VX/TextItem.hpp>
#include <VX/UserControlObserver.hpp>
#include <cstdint>

namespace VX {

class UserControlModel;

// A control of a type the dialog library does not know by itself (the pop-up buttons of WB and the like),
// with a 64-bit value; the user's change sends UserControlChanged.
class UserControl : public TextItem {
 public:
  UserControl(const Panel& panel, short index) : TextItem(panel, index, {ItemKind::UserControl}, "VX::UserControl") {}
  void Attach(UserControlObserver& observer) { Item::Attach(observer); }
  void Detach(UserControlObserver& observer) { Item::Detach(observer); }
  // The layout's type number of the control (263: pop-up button, 258: two-state control).
  short GetControlType() const;
  int64_t GetValue() const;
  void SetValue(int64_t value);
  int64_t GetMin() const;
  int64_t GetMax() const;
  void SetMin(int64_t minimum);
  void SetMax(int64_t maximum);
  Icon GetIcon() const;
  void SetIcon(const Icon& icon);

 protected:
  // For the control classes that show a menu: the menu the test driver reads and chooses from.
  void SetModel(UserControlModel* model);
};

}  // namespace VX
