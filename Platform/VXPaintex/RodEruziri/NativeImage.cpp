/*
 * Owns one cairo ARGB32 image surface, or none for the empty picture, and gives it value
 * behaviour. Surfaces from creation and decoding pass through Adopt, which takes over the
 * reference and turns unusable ones into an empty picture, so callers test IsEmpty instead of
 * cairo's status. Drawing an image goes through a short-lived NativeContext, while encoding is
 * handed to the codecs.
 */
#include <RodEruziri/NativeImage.hpp>

#include <algorithm>
#include <utility>

#include <cairo.h>

#include <RodEruziri/ImageCodecs.hpp>
#include <RodEruziri/NativeContext.hpp>
#include <RodEruziri/Placeholders.hpp>
#include <VX/ResourceAccess.hpp>

namespace RodEruziri {

namespace {

cairo_surface_t* CopySurface(cairo_surface_t* surface) {
  if (surface == nullptr) return nullptr;
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surface),
                                                     cairo_image_surface_get_height(surface));
  cairo_t* cr = cairo_create(copy);
  // SOURCE replaces the pixels, alpha included, instead of blending them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return copy;
}

}  // namespace

NativeImage::~NativeImage() {
  if (surface_ != nullptr) cairo_surface_destroy(surface_);
}

NativeImage::NativeImage(const NativeImage& other) : surface_(CopySurface(other.surface_)) {}

NativeImage& NativeImage::operator=(const NativeImage& other) {
  // The copy is made first and then swapped in by the move assignment; the temporary takes the old
  // surface with it when it dies.
  if (this != &other) *this = NativeImage(other);
  return *this;
}

NativeImage::NativeImage(NativeImage&& other) noexcept : surface_(std::exchange(other.surface_, nullptr)) {}

NativeImage& NativeImage::operator=(NativeImage&& other) noexcept {
  // `other` is left holding the former picture, which is freed when `other` is destroyed or
  // assigned over.
  std::swap(surface_, other.surface_);
  return *this;
}

NativeImage NativeImage::Create(int width, int height) {
  // Both limits count: 16384 x 16384 passes the side limit but is four times kMaxPixels, so the
  // largest square is 8192 x 8192.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || int64_t{width} * height > kMaxPixels) {
    return NativeImage();
  }
  return Adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
}

NativeImage NativeImage::Decode(const void* data, size_t size, ImageFormat, int64_t maxPixels) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // An empty vector may hand over a null pointer.
  if (bytes == nullptr) return NativeImage();
  if (Codecs::IsPng(bytes, size)) return Adopt(Codecs::DecodePng(bytes, size, maxPixels));
  if (Codecs::IsJpeg(bytes, size)) return Adopt(Codecs::DecodeJpeg(bytes, size, maxPixels));
  return NativeImage();
}

NativeImage NativeImage::ScaledToFit(int maxSide) const {
  const int width = GetWidth();
  const int height = GetHeight();
  const int longer = std::max(width, height);
  if (IsEmpty() || maxSide <= 0 || longer <= maxSide) return *this;
  const double scale = static_cast<double>(maxSide) / longer;
  NativeImage scaled =
      Create(std::max(1, static_cast<int>(width * scale + 0.5)), std::max(1, static_cast<int>(height * scale + 0.5)));
  ImagePlacement placement;
  // Taken from the rounded sides, not from `scale`, so that the source fills the new picture
  // exactly: 1000 x 333 fitted to 100 gives 100 x 33, and scaleY is 33/333 rather than 0.1.
  placement.scaleX = static_cast<float>(scaled.GetWidth()) / static_cast<float>(width);
  placement.scaleY = static_cast<float>(scaled.GetHeight()) / static_cast<float>(height);
  scaled.DrawImage(*this, placement);
  return scaled;
}

NativeImage NativeImage::FromResource(int64_t module, VX::ResourceId id, ImageFormat) {
  std::shared_ptr<const VX::ImageResource> picture = VX::ResourceAccess::FindPicture(id, module);
  if (picture == nullptr) return NativeImage();
  return MakePlaceholder(VX::ResourceType::Picture, id, picture->width, picture->height);
}

// The reference is used up in either case: kept by the result, or released here when the surface
// is refused. GetPixel relies on the format check, as it reads 32-bit words.
NativeImage NativeImage::Adopt(cairo_surface_t* surface) {
  NativeImage image;
  if (surface == nullptr) return image;
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
    cairo_surface_destroy(surface);
    return image;
  }
  image.surface_ = surface;
  return image;
}

int NativeImage::GetWidth() const { return surface_ != nullptr ? cairo_image_surface_get_width(surface_) : 0; }

int NativeImage::GetHeight() const { return surface_ != nullptr ? cairo_image_surface_get_height(surface_) : 0; }

std::vector<uint8_t> NativeImage::Encode(ImageFormat format, int quality) const {
  if (surface_ == nullptr) return {};
  // `quality` reaches the JPEG encoder alone; a format other than JPEG is written as PNG.
  return format == ImageFormat::JPEG ? Codecs::EncodeJpeg(surface_, quality) : Codecs::EncodePng(surface_);
}

Gfx::Color NativeImage::GetPixel(int x, int y) const {
  if (surface_ == nullptr || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return Gfx::Color(0, 0, 0, 0);
  // Pending drawing must reach memory before the pixels are read directly.
  cairo_surface_flush(surface_);
  const unsigned char* row =
      cairo_image_surface_get_data(surface_) + static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(surface_);
  const uint32_t word = reinterpret_cast<const uint32_t*>(row)[x];
  const uint32_t alpha = word >> 24;
  // Undoes the premultiplication with rounding: a stored 64 at alpha 128 gives (64 * 255 + 64) /
  // 128 = 128. The cap at 255 guards against a stored channel larger than its alpha, and alpha 0
  // must not be divided by.
  auto channel = [alpha](uint32_t premultiplied) {
    return alpha == 0 ? uint8_t{0}
                      : static_cast<uint8_t>(std::min<uint32_t>(255, (premultiplied * 255 + alpha / 2) / alpha));
  };
  return Gfx::Color(channel((word >> 16) & 0xFF), channel((word >> 8) & 0xFF), channel(word & 0xFF),
                    static_cast<uint8_t>(alpha));
}

void NativeImage::DrawImage(const NativeImage& image, const ImagePlacement& placement) {
  if (surface_ == nullptr) return;
  // The temporary context flushes the surface as it is destroyed at the end of this statement.
  NativeContext(*this).DrawImage(image, placement);
}

void NativeImage::FillRect(float left, float top, float right, float bottom, const Gfx::Color& color) {
  if (surface_ == nullptr) return;
  cairo_t* cr = cairo_create(surface_);
  cairo_set_source_rgba(cr, color.GetRed() / 255.0, color.GetGreen() / 255.0, color.GetBlue() / 255.0,
                        color.GetAlpha() / 255.0);
  // Edges may fall between pixels; cairo then covers the border pixels in part.
  cairo_rectangle(cr, left, top, right - left, bottom - top);
  cairo_fill(cr);
  cairo_destroy(cr);
}

}  // namespace RodEruziri
