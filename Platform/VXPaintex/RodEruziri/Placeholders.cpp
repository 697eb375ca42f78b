#include <RodEruziri/Placeholders.hpp>

#include <algorithm>

#include <QN/Fnv1aHash.hpp>

namespace RodEruziri {

namespace {

// The mask lets a channel add at most 159, so 96 + 159 = 255 still fits a byte. A darken of 96 can
// bring a channel down to 0.
Gfx::Color Shade(uint32_t hash, int darken) {
  auto channel = [&](int shift) {
    return static_cast<uint8_t>(std::max(0, 96 + static_cast<int>((hash >> shift) & 0x9F) - darken));
  };
  return Gfx::Color(channel(0), channel(8), channel(16));
}

}  // namespace

NativeImage MakePlaceholder(VX::ResourceType type, VX::ResourceId id, int width, int height) {
  NativeImage image = NativeImage::Create(width, height);
  // Leaves before the modulo by height or width below.
  if (image.IsEmpty()) return image;
  QN::Fnv1aHash hasher;
  for (uint32_t part : {static_cast<uint32_t>(type), static_cast<uint32_t>(id)}) {
    // Feeding the bytes lowest first by shifting keeps the hash independent of the machine's byte
    // order.
    for (int shift = 0; shift < 32; shift += 8) hasher.Add(static_cast<uint8_t>(part >> shift));
  }
  const uint32_t hash = hasher.Get();
  const Gfx::Color fill = Shade(hash, 0);
  const Gfx::Color mark = Shade(hash >> 5, 80);
  const auto w = static_cast<float>(width);
  const auto h = static_cast<float>(height);
  image.FillRect(0, 0, w, h, fill);
  // A band whose place and direction follow from the id, inside a one-pixel frame.
  const float band = std::max(1.0f, std::min(w, h) / 4);
  // Bit 24 picks the direction and the seven bits above it the place. At height 16, a value of 31
  // gives 31 % 16 = 15, and the band is cut at the tile's edge.
  if ((hash >> 24) & 1) {
    const float top = static_cast<float>((hash >> 25) % static_cast<uint32_t>(height));
    image.FillRect(0, top, w, std::min(h, top + band), mark);
  } else {
    const float left = static_cast<float>((hash >> 25) % static_cast<uint32_t>(width));
    image.FillRect(left, 0, std::min(w, left + band), h, mark);
  }
  // Drawn last so that the frame covers the band's ends.
  const Gfx::Color frame = Shade(hash, 96);
  image.FillRect(0, 0, w, 1, frame);
  image.FillRect(0, h - 1, w, h, frame);
  image.FillRect(0, 0, 1, h, frame);
  image.FillRect(w - 1, 0, w, h, frame);
  return image;
}

}  // namespace RodEruziri
