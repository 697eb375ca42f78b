#pragma once

#include <VX/TextEdit.hpp>

namespace VX {

// A text edit of several lines.
class MultiLineEdit : public TextEdit {
 public:
  // REQUIRES: the item is a multi-line edit; otherwise throws QN::IllegalTypeException.
  MultiLineEdit(const Panel& panel, short index);
};

}  // namespace VX
