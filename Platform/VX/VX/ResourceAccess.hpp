#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <VX/Resources.hpp>

namespace VX {

// Finds the dialog library's resources in the base library's resource modules (RSGetResource) and reads them.
// A module holds each resource as text in the resource text format (ResourceParser); a damaged text counts as
// a missing resource. Tests may serve resources of their own instead (SetProvider).
//
// Thread rules: any thread.
class ResourceAccess {
 public:
  // Where resource texts come from: the base library's resource modules, or a test's own.
  class Provider {
   public:
    virtual ~Provider() = default;
    virtual int64_t GetActiveModule() const = 0;
    virtual std::optional<std::string> GetText(ResourceType type, ResourceId id, int64_t module) const = 0;
  };

  // `module`, or the active module for ActiveResModule.
  static int64_t ResolveModule(int64_t module);

  static std::shared_ptr<const DialogResource> FindDialog(ResourceId id, int64_t module);
  static std::shared_ptr<const HelpResource> FindHelp(ResourceId id, int64_t module);
  static std::shared_ptr<const AlertResource> FindAlert(ResourceId id, int64_t module);
  static std::shared_ptr<const ImageResource> FindIcon(ResourceId id, int64_t module);
  static std::shared_ptr<const ImageResource> FindPicture(ResourceId id, int64_t module);

  // Replaces the provider (null: back to the base library's modules); returns the previous one.
  static const Provider* SetProvider(const Provider* provider);
};

}  // namespace VX
