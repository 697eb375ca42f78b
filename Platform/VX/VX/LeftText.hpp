#pragma once

#include <VX/StaticText.hpp>

namespace VX {

// A left-aligned static text.
class LeftText : public StaticText {
 public:
  using StaticText::StaticText;
};

}  // namespace VX
