#pragma once

#include <cstdint>

#include <RS/RSModuleScope.hpp>

namespace OVC::Inner {

// Makes the library's own resource module active for the length of a scope and the module the host had
// active before active again when the scope ends, also by an exception, so that reading the library's
// resources never disturbs the host.
//
// Thread rules: user-interface thread only (debug builds abort on other threads). A scope object.
class LibResModuleScope {
 public:
  LibResModuleScope();
  LibResModuleScope(const LibResModuleScope&) = delete;
  LibResModuleScope& operator=(const LibResModuleScope&) = delete;

 private:
  RSModuleScope scope_;
};

}  // namespace OVC::Inner
