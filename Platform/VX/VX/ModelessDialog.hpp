#pragma once

#include <VX/ModelessBase.hpp>
#include <cstdint>

namespace VX {

// A modeless window that is not a palette.
class ModelessDialog : public ModelessBase {
 public:
  ModelessDialog(int64_t module, ResourceId id) : ModelessBase(PanelKind::Modeless, module, id) {}
};

}  // namespace VX
