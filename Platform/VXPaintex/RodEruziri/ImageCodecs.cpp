/*
 * Converts between PNG or JPEG bytes and cairo surfaces. The decoders check the signature and the
 * size in the header before they make a surface, and return null on failure; otherwise the caller
 * owns the ARGB32 surface. The encoders return an empty vector on failure. cairo reads and writes
 * PNG through callbacks on memory, while libjpeg reports fatal errors by a jump back into the
 * function that called it, which then releases what it had made.
 */
#include "ImageCodecs.hpp"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <cairo.h>
#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include <RodEruziri/NativeImage.hpp>

namespace RodEruziri::Codecs {

namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool FitsLimits(int64_t width, int64_t height, int64_t maxPixels) {
  // The sides are checked first, so the product is formed only from sides within the limit, and in
  // 64 bits.
  return width > 0 && height > 0 && width <= NativeImage::kMaxSide && height <= NativeImage::kMaxSide &&
         width * height <= std::min(maxPixels, NativeImage::kMaxPixels);
}

uint32_t ReadBigEndian32(const uint8_t* bytes) {
  // The most significant byte comes first: 0, 0, 1, 44 gives 256 + 44 = 300.
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

struct ReadCursor {
  const uint8_t* data;
  size_t size;
  size_t offset;
};

cairo_status_t ReadPngBytes(void* closure, unsigned char* out, unsigned int length) {
  auto* cursor = static_cast<ReadCursor*>(closure);
  // `offset` never passes `size`, so the subtraction cannot wrap. A request for more than is left
  // fails as a whole instead of giving part of the bytes.
  if (cursor->size - cursor->offset < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, cursor->data + cursor->offset, length);
  cursor->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t WritePngBytes(void* closure, const unsigned char* data, unsigned int length) {
  // cairo calls this repeatedly, so each part is added behind the earlier ones in EncodePng's
  // vector.
  static_cast<std::vector<uint8_t>*>(closure)->insert(static_cast<std::vector<uint8_t>*>(closure)->end(), data,
                                                      data + length);
  return CAIRO_STATUS_SUCCESS;
}

// An ARGB32 copy of `surface` when it is in another format (cairo reads grey PNGs as A8 or RGB24).
cairo_surface_t* AsArgb32(cairo_surface_t* surface) {
  // Takes over `surface`: the caller gets back either the same one or a copy whose source has been
  // destroyed, and must go on with the result only.
  if (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) return surface;
  cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surface),
                                                     cairo_image_surface_get_height(surface));
  cairo_t* cr = cairo_create(copy);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return copy;
}

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to the call that
// set `escape`. Only plain C objects live across that jump.
struct JpegError {
  // Must stay the first member: libjpeg knows only the address of `manager`, which the handlers
  // cast back to the whole JpegError.
  jpeg_error_mgr manager;
  std::jmp_buf escape;
  bool truncated;
};

void JumpOnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->escape, 1); }
void IgnoreJpegMessage(j_common_ptr) {}
// libjpeg pads data that end too early with grey and only warns; such a picture counts as damaged.
void NoteJpegWarning(j_common_ptr info, int level) {
  // Negative levels are warnings, the others trace messages. The handler just notes the early end,
  // and DecodeJpeg rejects the picture after reading it.
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegError*>(info->err)->truncated = true;
}

}  // namespace

bool IsPng(const uint8_t* data, size_t size) {
  // The length is checked first so that the comparison stays within the data.
  return size >= sizeof kPngSignature && std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0;
}

bool IsJpeg(const uint8_t* data, size_t size) {
  return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

cairo_surface_t* DecodePng(const uint8_t* data, size_t size, int64_t maxPixels) {
  // The size in the header (IHDR) is checked before anything is allocated for it.
  if (!IsPng(data, size) || size < 24 ||
      !FitsLimits(ReadBigEndian32(data + 16), ReadBigEndian32(data + 20), maxPixels)) {
    return nullptr;
  }
  ReadCursor cursor{data, size, 0};
  // cairo returns a surface object even on failure, so its status is asked for and the failed one
  // is destroyed as well.
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(&ReadPngBytes, &cursor);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return AsArgb32(surface);
}

cairo_surface_t* DecodeJpeg(const uint8_t* data, size_t size, int64_t maxPixels) {
  if (!IsJpeg(data, size)) return nullptr;
  jpeg_decompress_struct info;
  JpegError error;
  // jpeg_std_error fills in every handler, so the own ones have to be set after it.
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = &JumpOnJpegError;
  error.manager.output_message = &IgnoreJpegMessage;
  error.manager.emit_message = &NoteJpegWarning;
  error.truncated = false;
  // Volatile because it changes between setjmp and a possible jump; a plain local variable would
  // have an indeterminate value afterwards.
  cairo_surface_t* volatile surface = nullptr;
  // The first pass gives 0 and goes on; a libjpeg error comes back here with 1, and the surface is
  // destroyed if it had been made by then.
  if (setjmp(error.escape) != 0) {
    jpeg_destroy_decompress(&info);
    if (surface != nullptr) cairo_surface_destroy(surface);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // Only the header has been read here, so an oversized picture is turned down before memory is
  // taken for its pixels.
  if (!FitsLimits(info.image_width, info.image_height, maxPixels)) {
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  // cairo's ARGB32 words are B, G, R, A in memory on this little-endian machine.
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(info.output_width),
                                       static_cast<int>(info.output_height));
  // cairo asks for a flush before its pixels are touched directly and for mark_dirty after they
  // were changed.
  cairo_surface_flush(surface);
  unsigned char* pixels = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  while (info.output_scanline < info.output_height) {
    // Rows lie `stride` bytes apart, as cairo chose it. jpeg_read_scanlines moves
    // `output_scanline` on, which is what ends the loop.
    JSAMPROW row = pixels + static_cast<ptrdiff_t>(info.output_scanline) * stride;
    jpeg_read_scanlines(&info, &row, 1);
  }
  cairo_surface_mark_dirty(surface);
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  // The flag is final only now, as the data may end early in any row.
  if (error.truncated) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return surface;
}

std::vector<uint8_t> EncodePng(cairo_surface_t* surface) {
  std::vector<uint8_t> bytes;
  // A failure may come after some parts were written, so the incomplete bytes are dropped.
  if (cairo_surface_write_to_png_stream(surface, &WritePngBytes, &bytes) != CAIRO_STATUS_SUCCESS) bytes.clear();
  return bytes;
}

std::vector<uint8_t> EncodeJpeg(cairo_surface_t* surface, int quality) {
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* pixels = cairo_image_surface_get_data(surface);
  // Rows are composed over white: JPEG has no alpha.
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  jpeg_compress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = &JumpOnJpegError;
  error.manager.output_message = &IgnoreJpegMessage;
  // libjpeg grows the output buffer itself and stores each new one in `target`, read back through the
  // volatile slot after an error jump.
  unsigned char* target = nullptr;
  unsigned char** volatile targetSlot = &target;
  unsigned long length = 0;
  if (setjmp(error.escape) != 0) {
    jpeg_destroy_compress(&info);
    // After an error the buffer is still the caller's to free; it is null when none had been
    // allocated.
    std::free(*targetSlot);
    return {};
  }
  jpeg_create_compress(&info);
  // With a null `target` libjpeg allocates the buffer itself.
  jpeg_mem_dest(&info, &target, &length);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  // The defaults have to be set before the quality, since they would overwrite its tables. Values
  // outside 1 to 100 are moved to the nearer end.
  jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    const auto* words = reinterpret_cast<const uint32_t*>(pixels + static_cast<ptrdiff_t>(info.next_scanline) * stride);
    for (int x = 0; x < width; ++x) {
      const uint32_t word = words[x];
      // cairo's colours are already multiplied by alpha, so adding the uncovered share of white
      // completes the blend. Half-transparent red with alpha 128 and red 128 has 127 of white and
      // becomes 255, 127, 127; an opaque pixel gets 0 and stays as it is.
      const uint32_t white = 255 - (word >> 24);
      row[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(((word >> 16) & 0xFF) + white);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(((word >> 8) & 0xFF) + white);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>((word & 0xFF) + white);
    }
    JSAMPROW rowPointer = row.data();
    jpeg_write_scanlines(&info, &rowPointer, 1);
  }
  // Writes out what libjpeg still holds and sets the final `target` and `length`, so the bytes can
  // be copied only after it.
  jpeg_finish_compress(&info);
  std::vector<uint8_t> bytes(target, target + length);
  jpeg_destroy_compress(&info);
  // jpeg_destroy_compress does not release the memory buffer, so it is freed here.
  std::free(target);
  return bytes;
}

}  // namespace RodEruziri::Codecs
