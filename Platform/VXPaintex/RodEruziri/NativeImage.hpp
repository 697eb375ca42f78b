#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <Gfx/Color.hpp>
#include <VX/Resources.hpp>

struct _cairo_surface;

namespace RodEruziri {

// The encodings of image data: the values stored with member photos and passed to Decode and Encode.
enum class ImageFormat : int { JPEG = 0, PNG = 1 };

// Where and how one image is drawn onto another: the source's top-left corner lands at (x, y), the source is
// scaled by (scaleX, scaleY) and turned by `rotation` radians (clockwise on the screen) around that corner,
// and painted with `opacity` (0 to 1). `filter`: 0 nearest pixel, 1 bilinear, other values the best quality.
struct ImagePlacement {
  float x = 0;
  float y = 0;
  float scaleX = 1;
  float scaleY = 1;
  float rotation = 0;
  float opacity = 1;
  short filter = 2;
};

// A 32-bit picture with alpha (premultiplied ARGB in memory, as cairo keeps it), or an empty one. A copy is
// a picture of its own: changing it leaves the original as it was.
//
// Thread rules: one thread at a time (a value type).
class NativeImage {
 public:
  // The largest picture that is made or decoded, in pixels; larger ones come out empty, so that a damaged or
  // hostile header cannot ask for gigabytes.
  static constexpr int64_t kMaxPixels = int64_t{1} << 26;
  static constexpr int kMaxSide = 16384;

  NativeImage() = default;
  ~NativeImage();
  NativeImage(const NativeImage& other);
  NativeImage& operator=(const NativeImage& other);
  NativeImage(NativeImage&& other) noexcept;
  NativeImage& operator=(NativeImage&& other) noexcept;

  // A new transparent picture of `width` x `height`; empty when either is not above 0 or too large.
  static NativeImage Create(int width, int height);
  // Decodes PNG or JPEG data. The data's own signature decides how they are read (`expected` only names what
  // the caller thinks they hold, as a file chooser may hand a PNG file over as JPEG); damaged, truncated or
  // unknown data give an empty picture, and so do pictures of more than `maxPixels` (a caller that keeps
  // many small pictures sets a lower limit than kMaxPixels, which holds whatever it asks).
  static NativeImage Decode(const void* data, size_t size, ImageFormat expected, int64_t maxPixels = kMaxPixels);
  static NativeImage Decode(const std::vector<uint8_t>& data, ImageFormat expected) {
    return Decode(data.data(), data.size(), expected);
  }
  // The DATA picture `id` of resource module `module` (VX::ActiveResModule: the active one). The resources
  // carry no image data, so it is the generated stand-in of the picture's stated size (Placeholders.hpp);
  // empty when the module has no such picture.
  static NativeImage FromResource(int64_t module, VX::ResourceId id, ImageFormat format);

  bool IsEmpty() const { return surface_ == nullptr; }
  int GetWidth() const;
  int GetHeight() const;

  // The picture encoded as `format` (JPEG `quality` 1 to 100; its transparent parts become white); empty for
  // an empty picture or when encoding fails.
  std::vector<uint8_t> Encode(ImageFormat format, int quality = 90) const;

  // A copy scaled down, its proportions kept, so that neither side is longer than `maxSide` (at least 1 pixel
  // each); a picture that fits already is copied as it is.
  NativeImage ScaledToFit(int maxSide) const;

  // The colour at (x, y), alpha not premultiplied; transparent black outside the picture.
  Gfx::Color GetPixel(int x, int y) const;

  // Draws `image` onto this picture (nothing happens to an empty one).
  void DrawImage(const NativeImage& image, const ImagePlacement& placement);
  // Fills the rectangle from (left, top) to (right, bottom) with `color`, blended by its alpha.
  void FillRect(float left, float top, float right, float bottom, const Gfx::Color& color);

  // The cairo image surface behind the picture (null when empty), for the drawing library itself.
  _cairo_surface* GetSurface() const { return surface_; }
  // Takes over a reference to an image surface in ARGB32 format; a surface in error gives an empty picture.
  static NativeImage Adopt(_cairo_surface* surface);

 private:
  _cairo_surface* surface_ = nullptr;
};

}  // namespace RodEruziri
