#pragma once

#include <span>

#include <RS/RSModuleDescription.hpp>
#include <VX/CompiledResource.hpp>

namespace OVC::Inner {

// The library's own resources: every file under Resources/, checked and compiled in by vxrc when the
// library is built (the function is generated). Sorted by type and id.
std::span<const VX::CompiledResource> GetLibResources();

// The description under which the library registers its resources as its resource module (RSAddModule).
RSModuleDescription MakeLibResourceDescription();

}  // namespace OVC::Inner
