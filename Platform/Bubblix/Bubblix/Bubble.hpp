#pragma once

#include <vector>

#include <Gfx/Color.hpp>
#include <QN/UniString.hpp>
#include <RodEruziri/NativeImage.hpp>
#include <VX/Geometry.hpp>

// One notification bubble: a background picture with pictures and texts placed on it. Rectangles are in the
// background picture's pixels. The two rectangles and the flag given at construction are kept as given; the
// service does not act on them.
//
// Thread rules: one thread at a time.
class Bubble {
 public:
  struct ImageArea {
    RodEruziri::NativeImage image;
    VX::Rect rect;
  };
  struct TextArea {
    QN::UniString text;
    VX::Rect rect;
    short fontSize = 0;
    short fontStyle = 0;
    Gfx::Color color;
  };

  Bubble(RodEruziri::NativeImage background, const VX::Rect& first, const VX::Rect& second, bool flag)
      : background_(std::move(background)), first_(first), second_(second), flag_(flag) {}

  void AddImage(const RodEruziri::NativeImage& image, const VX::Rect& rect) { images_.push_back({image, rect}); }
  void AddText(const QN::UniString& text, const VX::Rect& rect, short fontSize, short fontStyle,
               const Gfx::Color& color) {
    texts_.push_back({text, rect, fontSize, fontStyle, color});
  }

  const RodEruziri::NativeImage& GetBackground() const { return background_; }
  const VX::Rect& GetFirstRect() const { return first_; }
  const VX::Rect& GetSecondRect() const { return second_; }
  bool GetFlag() const { return flag_; }
  const std::vector<ImageArea>& GetImages() const { return images_; }
  const std::vector<TextArea>& GetTexts() const { return texts_; }

  // The bubble as a person would see it: the background with each picture scaled into its rectangle and each
  // text in its rectangle, wrapped at its blanks to the rectangle's width and cut off below it.
  RodEruziri::NativeImage Render() const;

 private:
  RodEruziri::NativeImage background_;
  VX::Rect first_;
  VX::Rect second_;
  bool flag_;
  std::vector<ImageArea> images_;
  std::vector<TextArea> texts_;
};
