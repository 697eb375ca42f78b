#pragma once

#include <cstdint>

#include <IO/Location.hpp>
#include <RodEruziri/NativeImage.hpp>
#include <RodEruziri/PictureColors.hpp>
#include <VX/Icon.hpp>

namespace VX {
class Panel;
}

// Pictures of what a person would see of an open headless dialog, palette or tab page: its client area at
// one pixel per dialog unit, so an item's layout rectangle is its place in the picture. Items are drawn in a
// plain style: buttons framed and filled, edits and lists white and framed, texts in the dialog library's
// fixed metrics (VX/Utils.hpp), icons as their stand-in pictures (or an icon handle's own pixels), list rows
// with their cells and the selection, user items through their paint event (UserItemUpdateNativeContext)
// and drawing items with their layers. Hidden items are left out.
//
// Thread rules: user-interface thread only.

namespace RodEruziri {

NativeImage RenderPanel(VX::Panel& panel);

// The height of a window's title bar in RenderWindow's pictures.
inline constexpr int kTitleBarHeight = 22;

// RenderPanel's picture below a title bar that shows the window's title; a panel without a title (a tab page)
// has no title bar.
NativeImage RenderWindow(VX::Panel& panel);

// Writes RenderWindow's picture as PNG to `file`, replacing the file only once the whole picture is written.
// Returns 0, or the file library's error code.
int32_t WritePanelPicture(VX::Panel& panel, const IO::Location& file);

// Writes `picture` as PNG to `file` in the same way: any picture, such as an alert's or a bubble's.
int32_t WritePicture(const NativeImage& picture, const IO::Location& file);

// The picture an icon shows: its handle's pixels, or the stand-in of its resource (16 x 16 for the dialog
// library's predefined list icons); empty for an empty icon or one that names nothing.
NativeImage ImageOfIcon(const VX::Icon& icon);

}  // namespace RodEruziri
