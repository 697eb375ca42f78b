/*
 * Builds the library's module description from its compiled-in resource table.
 */
#include <Base/LibResources.hpp>

#include <VX/ModuleDescription.hpp>

namespace OVC::Inner {

RSModuleDescription MakeLibResourceDescription() { return VX::DescribeModule(GetLibResources(), "OVClient"); }

}  // namespace OVC::Inner
