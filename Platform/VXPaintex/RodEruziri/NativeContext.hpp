#pragma once

#include <QN/UniString.hpp>
#include <RodEruziri/NativeImage.hpp>
#include <VX/Geometry.hpp>

struct _cairo;

namespace RodEruziri {

// A box that an arc follows: the ellipse inscribed in it.
struct ArcBox {
  float left = 0;
  float top = 0;
  float width = 0;
  float height = 0;
};

// How a polygon is drawn: its outline in the fore colour, its inside in the back colour, or both.
enum class PolygonStyle { Framed, Filled, FilledAndFramed };

// Draws lines, arcs, polygons, rectangles, images and texts onto a picture. Coordinates are pixels from the
// top-left corner of the drawing area, y growing downward; angles are radians, growing clockwise on the
// screen from the positive x axis. Lines are drawn in the fore colour with the line width (1 at start);
// filled shapes in the back colour. At start the fore colour is opaque black, the back colour opaque white
// and antialiasing on.
//
// Outside a polygon, LineTo and ArcTo draw at once from the current point. Between BeginPolygon and
// EndPolygon they only trace the polygon's outline, which EndPolygon closes and draws. A MoveTo or LineTo
// with a coordinate that is not a finite number is left out: the current point stays where it was.
//
// Thread rules: one thread at a time. The picture drawn on is not used elsewhere while the context lives.
class NativeContext {
 public:
  // Draws onto `target` (nothing happens for an empty picture). REQUIRES: `target` outlives the context.
  explicit NativeContext(NativeImage& target);
  virtual ~NativeContext();
  NativeContext(const NativeContext&) = delete;
  NativeContext& operator=(const NativeContext&) = delete;

  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }

  void SetForeColor(const Gfx::Color& color) { fore_ = color; }
  void SetBackColor(const Gfx::Color& color) { back_ = color; }
  const Gfx::Color& GetForeColor() const { return fore_; }
  const Gfx::Color& GetBackColor() const { return back_; }
  void SetLineWidth(float width) { lineWidth_ = width; }
  void SetAntialiasing(bool on);

  void MoveTo(float x, float y);
  void LineTo(float x, float y);
  // The arc of the ellipse inscribed in `box`, from `startAngle` over `sweep` (negative: counter-clockwise).
  // It is joined to the current point by a straight line when there is one.
  void ArcTo(const ArcBox& box, float startAngle, float sweep);
  void BeginPolygon();
  void EndPolygon(PolygonStyle style);

  // The rectangle's outline (inside it) in the fore colour, or its area in the back colour.
  void FrameRect(const VX::Rect& rect);
  void FillRect(const VX::Rect& rect);
  // Makes the whole drawing area transparent.
  void Clear();

  void DrawImage(const NativeImage& image, const ImagePlacement& placement);
  // One line of `text` in the fore colour, its cell at (left, top), in the dialog library's fixed metrics of
  // `fontSize` (VX/Utils.hpp): every character in a cell as wide as the size gives. A line feed starts a new
  // line. Characters outside the drawing area are cut off.
  void DrawText(const QN::UniString& text, int left, int top, short fontSize);
  // The same, cut off outside `clip` as well (a cell of a list, say, so that a long text does not run into
  // the next one).
  void DrawText(const QN::UniString& text, int left, int top, short fontSize, const VX::Rect& clip);

 protected:
  // Draws through `cr` (the context takes over that reference) onto an area of `width` x `height`.
  NativeContext(_cairo* cr, int width, int height);

 private:
  void Stroke();
  void SetSource(const Gfx::Color& color);

  _cairo* cr_;
  int width_;
  int height_;
  Gfx::Color fore_{0, 0, 0};
  Gfx::Color back_{255, 255, 255};
  float lineWidth_ = 1;
  bool inPolygon_ = false;
};

}  // namespace RodEruziri
