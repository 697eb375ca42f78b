#pragma once

#include <RodEruziri/NativeImage.hpp>
#include <VX/Icon.hpp>

namespace RX {

// A picture on its way to becoming a dialog icon.
//
// Thread rules: one thread at a time (a value type).
class Image {
 public:
  explicit Image(const RodEruziri::NativeImage& image) : image_(image) {}

  // A new icon handle showing the picture at its own size (VX/IconHandles.hpp); the caller releases it with
  // VX::ReleaseIconHandle once nothing shows it. An empty picture gives an empty icon and makes no handle.
  VX::Icon ToVXIcon() const;

 private:
  RodEruziri::NativeImage image_;
};

}  // namespace RX
