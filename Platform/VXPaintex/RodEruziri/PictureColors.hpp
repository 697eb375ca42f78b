#pragma once

#include <cstdint>

#include <Gfx/Color.hpp>

// The plain style's colours, shared by the pictures of dialogs (PanelPicture.hpp) and of alerts and bubbles
// (AlertPicture.hpp), so that an alert looks like a dialog beside it.
//
// Thread rules: immutable (constants).

namespace RodEruziri {

// A window's face, as red, green and blue.
inline constexpr uint8_t kPictureFace[3] = {240, 240, 240};

namespace PictureColors {

inline constexpr Gfx::Color kFace(kPictureFace[0], kPictureFace[1], kPictureFace[2]);
inline constexpr Gfx::Color kButtonFace(225, 225, 225);
inline constexpr Gfx::Color kFrame(112, 112, 112);
inline constexpr Gfx::Color kText(0, 0, 0);
// Selected rows and pressed buttons.
inline constexpr Gfx::Color kSelection(51, 153, 255);
// Edit fields, and text on the selection colour.
inline constexpr Gfx::Color kWhite(255, 255, 255);

}  // namespace PictureColors

}  // namespace RodEruziri
