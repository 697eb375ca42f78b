#pragma once

#include <cstdint>

namespace Orvane::Server::ManagementTool::GUI {

// Which servers a server chooser offers: the server version required (major * 100 + minor; 0 requires
// none, so every working connection of a server counts and the version check is skipped) and a mask of
// server module types (0: all). The mask bit kHideOwnServer leaves the server on this computer out.
//
// Thread rules: one thread at a time (a value type).
class ServerFilter {
 public:
  static constexpr uint32_t kHideOwnServer = 8;

  // The host product's own version, every module type.
  ServerFilter();
  ServerFilter(unsigned int requiredVersion, unsigned int moduleTypeMask)
      : requiredVersion_(requiredVersion), moduleTypeMask_(moduleTypeMask) {}

  uint32_t GetRequiredVersion() const { return requiredVersion_; }
  uint32_t GetModuleTypeMask() const { return moduleTypeMask_; }
  bool HidesOwnServer() const { return (moduleTypeMask_ & kHideOwnServer) != 0; }

 private:
  uint32_t requiredVersion_;
  uint32_t moduleTypeMask_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
