#include <WB/PopupControl.hpp>

namespace WB {

void PopupControl::SelectItem(short item) {
  if (item != 0) GetItemText(item);  // checks the number
  SetValue(item);
}

}  // namespace WB
