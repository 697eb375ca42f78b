#pragma once

#include <cstdint>

namespace Gfx {

// An RGBA colour, one byte per channel; alpha 255 is opaque.
//
// Thread rules: one thread at a time (a value type).
class Color {
 public:
  constexpr Color() = default;
  constexpr Color(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
      : red_(red), green_(green), blue_(blue), alpha_(alpha) {}

  constexpr uint8_t GetRed() const { return red_; }
  constexpr uint8_t GetGreen() const { return green_; }
  constexpr uint8_t GetBlue() const { return blue_; }
  constexpr uint8_t GetAlpha() const { return alpha_; }
  void SetRed(uint8_t value) { red_ = value; }
  void SetGreen(uint8_t value) { green_ = value; }
  void SetBlue(uint8_t value) { blue_ = value; }
  void SetAlpha(uint8_t value) { alpha_ = value; }

  constexpr bool operator==(const Color&) const = default;

 private:
  uint8_t red_ = 0;
  uint8_t green_ = 0;
  uint8_t blue_ = 0;
  uint8_t alpha_ = 255;
};

// The four channels packed as 0xRRGGBBAA.
constexpr uint32_t GenerateHashValue(const Color& color) {
  return (static_cast<uint32_t>(color.GetRed()) << 24) | (static_cast<uint32_t>(color.GetGreen()) << 16) |
         (static_cast<uint32_t>(color.GetBlue()) << 8) | color.GetAlpha();
}

}  // namespace Gfx
