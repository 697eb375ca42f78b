#pragma once

#include <VX/ModelessBase.hpp>
#include <cstdint>

namespace VX {

// A floating palette.
class Palette : public ModelessBase {
 public:
  Palette(int64_t module, ResourceId id) : ModelessBase(PanelKind::Palette, module, id) {}
};

}  // namespace VX
