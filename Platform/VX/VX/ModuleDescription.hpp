#pragma once

#include <span>

#include <QN/UniString.hpp>
#include <RS/RSModuleDescription.hpp>
#include <VX/CompiledResource.hpp>

namespace VX {

// The description of a resource module made of compiled resources, for RSAddModule: string lists as lists
// (read with RSGetIndString), every other resource as its text under its type and id (read back by the
// dialog library). Throws VX::ResourceSyntaxError for a string list that cannot be read.
RSModuleDescription DescribeModule(std::span<const CompiledResource> resources, const QN::UniString& name);

}  // namespace VX
