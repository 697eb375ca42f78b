#pragma once

#include <RodEruziri/NativeImage.hpp>

namespace RodEruziri {
class NativeContext;
}

// A dial with a pointer, drawn into a drawing context that the host's own user item provides: the dial
// picture "gauge.png" fills the gauge's size, and the pointer picture "gaugepntr.png" (one half of a pointer,
// its pivot at the top-left corner) is drawn twice at the centre, once mirrored, to make a whole pointer. Both
// pictures lie in the application folder (the file library's special folder 3). Their scale is the gauge's
// height over the dial picture's height (1 while the dial picture is missing). A picture that cannot be read
// stays empty and draws nothing.
//
// Thread rules: one thread at a time (a value type). Copies carry their own pictures.
class Gauge {
 public:
  // Reads both pictures. Throws QN::OutOfMemoryException when there is no memory to read a picture file.
  Gauge(short width, short height);

  // Draws the dial at (0, 0) and the pointer turned counter-clockwise on the screen by `angle` radians from
  // pointing right. The first two values do not influence the drawing.
  void Draw(RodEruziri::NativeContext& context, float /*unused*/, float /*unused*/, float angle) const;

  float GetScale() const { return scale_; }

 private:
  float scale_ = 1;
  short width_;
  short height_;
  RodEruziri::NativeImage background_;
  RodEruziri::NativeImage pointer_;
};
