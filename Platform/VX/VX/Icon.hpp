#pragma once

#include <cstdint>

#include <VX/Resources.hpp>

namespace VX {

// The resource module id that stands for the module active at the moment of the call.
inline constexpr int64_t ActiveResModule = -2;

// An icon named by its resource id and the resource module that holds it. Negative ids are the dialog
// library's predefined list icons. An empty icon (id 0) shows nothing.
//
// Thread rules: one thread at a time (a value type).
class Icon {
 public:
  Icon() = default;
  Icon(ResourceId id, int64_t module) : id_(id), module_(module) {}

  ResourceId GetResourceId() const { return id_; }
  int64_t GetResourceModule() const { return module_; }
  bool IsEmpty() const { return id_ == 0; }

  bool operator==(const Icon&) const = default;

 private:
  ResourceId id_ = 0;
  int64_t module_ = 0;
};

// `icon`, with ActiveResModule replaced by the module active now, so that it keeps naming the same icon when
// another module becomes active.
Icon ResolveActiveModule(const Icon& icon);

}  // namespace VX
