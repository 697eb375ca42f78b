#pragma once

#include <span>

#include <VX/CompiledResource.hpp>

namespace OVC::Inner {

// The library's own resources: every file under Resources/, checked and compiled in by vxrc when the
// library is built (the function is generated). Sorted by type and id.
std::span<const VX::CompiledResource> GetLibResources();

}  // namespace OVC::Inner
