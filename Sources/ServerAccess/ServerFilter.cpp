/*
 * Derives the default filter's required version from the product's version numbers: 18 and 1 give
 * 1801.
 */
#include "ServerAccess/ServerFilter.hpp"

#include <SU/ProductVersionInfo.hpp>

namespace Orvane::Server::ManagementTool::GUI {

ServerFilter::ServerFilter()
    : requiredVersion_(SU::ProductVersionInfo::GetVersionNum1() * 100 + SU::ProductVersionInfo::GetVersionNum2()),
      moduleTypeMask_(0) {}

}  // namespace Orvane::Server::ManagementTool::GUI
