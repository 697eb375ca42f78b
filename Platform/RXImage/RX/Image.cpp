/*
 * Copies the pixels of a cairo image surface into a buffer without row padding and makes an icon
 * handle from it.
 */
#include <RX/Image.hpp>

#include <cstring>

#include <cairo.h>

#include <VX/IconHandles.hpp>

namespace RX {

VX::Icon Image::ToVXIcon() const {
  if (image_.IsEmpty()) return VX::Icon();
  cairo_surface_t* surface = image_.GetSurface();
  // Cairo may still hold pending drawing; it has to reach memory before the pixels are read
  // directly.
  cairo_surface_flush(surface);
  VX::IconPixels pixels;
  pixels.width = image_.GetWidth();
  pixels.height = image_.GetHeight();
  pixels.argb.resize(static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height));
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < pixels.height; ++y) {
    // Row by row, because cairo's stride can exceed width * 4 bytes.
    std::memcpy(&pixels.argb[static_cast<size_t>(y) * static_cast<size_t>(pixels.width)],
                data + static_cast<ptrdiff_t>(y) * stride, static_cast<size_t>(pixels.width) * sizeof(uint32_t));
  }
  return VX::Icon::FromHandle(VX::CreateIconHandle(std::move(pixels)));
}

}  // namespace RX
