/*
 * Runs the Xerces start-up through std::call_once, so concurrent first callers wait until it has
 * finished.
 */
#include <QNXML/XercesPlatform.hpp>

#include <mutex>

#include <xercesc/util/PlatformUtils.hpp>

namespace QNXML {

void InitializeXerces() {
  static std::once_flag once;
  std::call_once(once, [] { xercesc::XMLPlatformUtils::Initialize(); });
}

}  // namespace QNXML
