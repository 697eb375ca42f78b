#pragma once

#include <VX/TextEdit.hpp>

namespace VX {

// A text edit that shows bullets instead of the characters; the text reads back in the clear.
class PasswordEdit : public TextEdit {
 public:
  // REQUIRES: the item is a password edit; otherwise throws QN::IllegalTypeException.
  PasswordEdit(const Panel& panel, short index);
};

}  // namespace VX
