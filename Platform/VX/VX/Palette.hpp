#pragma once

#include <cstdint>
#include <VX/ModelessBase.hpp>

namespace VX {

// A floating palette.
class Palette : public ModelessBase {
 public:
  Palette(int64_t module, ResourceId id) : ModelessBase(PanelKind::Palette, module, id) {}
};

}  // namespace VX
