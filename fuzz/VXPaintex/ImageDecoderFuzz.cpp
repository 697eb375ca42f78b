#include <cstddef>
#include <cstdint>

#include <RodEruziri/NativeImage.hpp>

// Member photos and pictures come from the server as bytes any user may have uploaded: each decoder must end
// with a picture or an empty one, whatever sizes and lengths the bytes claim, and a decoded picture must
// scale down as the member list scales its photos.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int64_t kPhotoMaxPixels = int64_t{1} << 22;
  for (RodEruziri::ImageFormat format : {RodEruziri::ImageFormat::PNG, RodEruziri::ImageFormat::JPEG}) {
    const RodEruziri::NativeImage image = RodEruziri::NativeImage::Decode(data, size, format, kPhotoMaxPixels);
    (void)image.ScaledToFit(128);
  }
  return 0;
}
