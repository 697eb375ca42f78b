#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct _cairo_surface;

// PNG (libpng through cairo) and JPEG (libjpeg) reading and writing of ARGB32 image surfaces. Not for use
// outside the drawing library; NativeImage is the way in.
//
// Thread rules: any thread (pure functions).

namespace RodEruziri::Codecs {

bool IsPng(const uint8_t* data, size_t size);
bool IsJpeg(const uint8_t* data, size_t size);

// A new ARGB32 surface (the caller owns the reference), or null for damaged, truncated or too large data:
// more than `maxPixels` or NativeImage's own limits.
_cairo_surface* DecodePng(const uint8_t* data, size_t size, int64_t maxPixels);
_cairo_surface* DecodeJpeg(const uint8_t* data, size_t size, int64_t maxPixels);

// The encoded bytes; empty when encoding fails.
std::vector<uint8_t> EncodePng(_cairo_surface* surface);
std::vector<uint8_t> EncodeJpeg(_cairo_surface* surface, int quality);

}  // namespace RodEruziri::Codecs
