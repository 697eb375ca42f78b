#pragma once

#include <VX/StaticText.hpp>

namespace VX {

// A right-aligned static text.
class RightText : public StaticText {
 public:
  using StaticText::StaticText;
};

}  // namespace VX
