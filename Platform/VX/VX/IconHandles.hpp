#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <VX/Icon.hpp>

// Icons made from pixels at run time, the way a system makes an icon handle from a bitmap. Each handle lives
// until it is released once; the dialog library shows a live handle's pixels wherever an item or a list row
// carries it. Creations and releases are counted so that tests can show that a dialog released every icon it
// made.
//
// Thread rules: any thread.

namespace VX {

// An icon's pixels: `width` x `height` words, rows top to bottom, each word premultiplied ARGB (alpha in the
// most significant byte).
struct IconPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;
};

// Makes an icon of `pixels`. REQUIRES: argb holds width x height words; otherwise throws
// QN::IllegalArgumentException.
IconHandle CreateIconHandle(IconPixels pixels);
// Releases the handle `icon` carries. An icon that names a resource, or a handle released before, is left
// alone; returns whether a live handle was released.
bool ReleaseIconHandle(const Icon& icon);
// The pixels of a live handle; null for a released or unknown one.
std::shared_ptr<const IconPixels> GetIconPixels(IconHandle handle);

}  // namespace VX

namespace VX::Testing {

struct IconHandleCounts {
  uint64_t created = 0;
  uint64_t released = 0;
};

// How many handles were made and released since the process started.
IconHandleCounts GetIconHandleCounts();

}  // namespace VX::Testing
