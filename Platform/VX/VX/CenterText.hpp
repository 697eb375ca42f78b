#pragma once

#include <VX/StaticText.hpp>

namespace VX {

// A centred static text.
class CenterText : public StaticText {
 public:
  using StaticText::StaticText;
};

}  // namespace VX
