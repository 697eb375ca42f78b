/*
 * Composes a bubble into a single picture. Render starts from the background, draws the pictures
 * in the order they were added and then the texts, so a text lies over any picture it overlaps.
 */
#include <Bubblix/Bubble.hpp>

#include <RodEruziri/NativeContext.hpp>
#include <VX/Utils.hpp>

RodEruziri::NativeImage Bubble::Render() const {
  RodEruziri::NativeImage picture = background_;
  for (const ImageArea& area : images_) {
    if (area.image.IsEmpty() || area.rect.IsEmpty()) continue;
    RodEruziri::ImagePlacement placement;
    placement.x = static_cast<float>(area.rect.GetLeft());
    placement.y = static_cast<float>(area.rect.GetTop());
    // The casts come before the division to keep the fraction: a picture 40 wide in a rectangle
    // 100 wide gets 2.5, not 2.
    placement.scaleX = static_cast<float>(area.rect.GetWidth()) / static_cast<float>(area.image.GetWidth());
    placement.scaleY = static_cast<float>(area.rect.GetHeight()) / static_cast<float>(area.image.GetHeight());
    picture.DrawImage(area.image, placement);
  }
  for (const TextArea& area : texts_) {
    RodEruziri::NativeImage text = RodEruziri::NativeImage::Create(area.rect.GetWidth(), area.rect.GetHeight());
    {
      // The inner block ends the context's life before its picture is drawn onto the bubble.
      RodEruziri::NativeContext context(text);
      context.SetForeColor(area.color);
      // Wrapped at its blanks to the area's width; what is below the area is cut off.
      context.DrawText(
          VX::Utils::WordWrapTextToWidth(area.text, area.rect.GetWidth(), area.fontSize, QN::UniString(" ")), 0, 0,
          area.fontSize);
    }
    RodEruziri::ImagePlacement placement;
    placement.x = static_cast<float>(area.rect.GetLeft());
    placement.y = static_cast<float>(area.rect.GetTop());
    picture.DrawImage(text, placement);
  }
  return picture;
}
