#pragma once

#include <cstdint>

#include <VX/Resources.hpp>

namespace VX {

// The resource module id that stands for the module active at the moment of the call.
inline constexpr int64_t ActiveResModule = -2;

// A system icon made at run time from pixels (VX/IconHandles.hpp); 0 is none.
using IconHandle = uint64_t;

// An icon named by its resource id and the resource module that holds it, or by the handle of an icon made
// from pixels at run time. Negative ids are the dialog library's predefined list icons. An empty icon (id 0,
// no handle) shows nothing. Copies of a handle icon name the same handle: whoever made it releases it once
// (ReleaseIconHandle) when nothing shows it any more.
//
// Thread rules: one thread at a time (a value type).
class Icon {
 public:
  Icon() = default;
  Icon(ResourceId id, int64_t module) : id_(id), module_(module) {}
  static Icon FromHandle(IconHandle handle) {
    Icon icon;
    icon.handle_ = handle;
    return icon;
  }

  ResourceId GetResourceId() const { return id_; }
  int64_t GetResourceModule() const { return module_; }
  IconHandle GetHandle() const { return handle_; }
  bool IsEmpty() const { return id_ == 0 && handle_ == 0; }

  bool operator==(const Icon&) const = default;

 private:
  ResourceId id_ = 0;
  int64_t module_ = 0;
  IconHandle handle_ = 0;
};

// `icon`, with ActiveResModule replaced by the module active now, so that it keeps naming the same icon when
// another module becomes active.
Icon ResolveActiveModule(const Icon& icon);

}  // namespace VX
