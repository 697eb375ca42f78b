/*
 * Turns pen-style drawing calls into cairo paths and paints them through one cairo context that
 * the object owns. cairo's own path doubles as the pen: its current point is what MoveTo leaves
 * and what LineTo and ArcTo start from. Strokes and fills consume that path, so the line methods
 * put the current point back afterwards, while the rectangle, image and text methods drop it.
 * Between BeginPolygon and EndPolygon the path is left to grow until EndPolygon paints it.
 */
#include <RodEruziri/NativeContext.hpp>

#include <algorithm>
#include <cmath>
#include <string>

#include <cairo.h>

#include <RodEruziri/ItemTargets.hpp>
#include <RodEruziri/TextFace.hpp>
#include <VX/Utils.hpp>

namespace RodEruziri {

namespace {

// An empty picture has no surface to draw on, so its context gets a throwaway one; its width and
// height of 0 then make the clip empty.
cairo_t* CreateOn(NativeImage& target) {
  return target.IsEmpty() ? ItemTargets::CreateNowhere() : cairo_create(target.GetSurface());
}

// The character as UTF-8; a surrogate (half of a character outside the basic plane) becomes "?".
std::string Utf8Of(char16_t unit) {
  std::string text;
  if (unit < 0x80) {
    text += static_cast<char>(unit);
  } else if (unit < 0x800) {
    text += static_cast<char>(0xC0 | (unit >> 6));
    text += static_cast<char>(0x80 | (unit & 0x3F));
  } else if (unit >= 0xD800 && unit <= 0xDFFF) {
    text += '?';
  } else {
    text += static_cast<char>(0xE0 | (unit >> 12));
    text += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (unit & 0x3F));
  }
  return text;
}

}  // namespace

NativeContext::NativeContext(NativeImage& target)
    : NativeContext(CreateOn(target), target.GetWidth(), target.GetHeight()) {}

NativeContext::NativeContext(cairo_t* cr, int width, int height) : cr_(cr), width_(width), height_(height) {
  // The rectangle is taken in the coordinates `cr` has on arrival, so a translation made before
  // this call moves the clip along with the drawing. Later clips can narrow this one but not widen
  // it.
  cairo_rectangle(cr_, 0, 0, width_, height_);
  cairo_clip(cr_);
}

NativeContext::~NativeContext() {
  // Flushing first makes the finished pixels visible to code that reads the surface's memory
  // directly.
  cairo_surface_flush(cairo_get_target(cr_));
  cairo_destroy(cr_);
}

void NativeContext::SetAntialiasing(bool on) {
  cairo_set_antialias(cr_, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void NativeContext::SetSource(const Gfx::Color& color) {
  cairo_set_source_rgba(cr_, color.GetRed() / 255.0, color.GetGreen() / 255.0, color.GetBlue() / 255.0,
                        color.GetAlpha() / 255.0);
}

void NativeContext::Stroke() {
  SetSource(fore_);
  cairo_set_line_width(cr_, lineWidth_);
  cairo_stroke(cr_);
}

namespace {

bool IsDrawable(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

}  // namespace

void NativeContext::MoveTo(float x, float y) {
  if (!IsDrawable(x, y)) return;
  if (!inPolygon_) cairo_new_path(cr_);
  cairo_move_to(cr_, x, y);
}

void NativeContext::LineTo(float x, float y) {
  if (!IsDrawable(x, y)) return;
  if (inPolygon_ || !cairo_has_current_point(cr_)) {
    // Without a current point cairo treats this as a move, so the first LineTo sets the start and
    // draws nothing.
    cairo_line_to(cr_, x, y);
    return;
  }
  double fromX = 0;
  double fromY = 0;
  // The start point has to be read before cairo_new_path, which forgets it.
  cairo_get_current_point(cr_, &fromX, &fromY);
  cairo_new_path(cr_);
  cairo_move_to(cr_, fromX, fromY);
  cairo_line_to(cr_, x, y);
  Stroke();
  // Stroking empties the path, so the end is set again as the start of the next line.
  cairo_move_to(cr_, x, y);
}

void NativeContext::ArcTo(const ArcBox& box, float startAngle, float sweep) {
  // A scale of 0 would put the cairo context into an error state that lasts for the rest of its
  // life.
  if (box.width <= 0 || box.height <= 0) return;
  double fromX = 0;
  double fromY = 0;
  const bool joined = cairo_has_current_point(cr_);
  if (joined) cairo_get_current_point(cr_, &fromX, &fromY);
  if (!inPolygon_) {
    cairo_new_path(cr_);
    if (joined) cairo_move_to(cr_, fromX, fromY);
  }
  cairo_save(cr_);
  // Maps the unit circle onto the box: with left 10 and width 40 the centre is at 30 and the scale
  // 20, so the circle runs from 10 to 50.
  cairo_translate(cr_, box.left + box.width / 2.0, box.top + box.height / 2.0);
  cairo_scale(cr_, box.width / 2.0, box.height / 2.0);
  if (sweep >= 0) {
    cairo_arc(cr_, 0, 0, 1, startAngle, startAngle + sweep);
  } else {
    // cairo_arc would add full turns until the end angle is past the start, so a negative sweep
    // needs the other function.
    cairo_arc_negative(cr_, 0, 0, 1, startAngle, startAngle + sweep);
  }
  // The path is not part of the saved state and keeps its shape; undoing the scale before the
  // stroke keeps the line evenly wide.
  cairo_restore(cr_);
  if (inPolygon_) return;
  double toX = 0;
  double toY = 0;
  cairo_get_current_point(cr_, &toX, &toY);
  Stroke();
  cairo_move_to(cr_, toX, toY);
}

void NativeContext::BeginPolygon() {
  cairo_new_path(cr_);
  inPolygon_ = true;
}

void NativeContext::EndPolygon(PolygonStyle style) {
  if (!inPolygon_) return;
  inPolygon_ = false;
  cairo_close_path(cr_);
  if (style != PolygonStyle::Framed) {
    SetSource(back_);
    // Filled before the outline is stroked, as the fill would otherwise cover the inner half of
    // the line; preserving keeps the path for that stroke.
    cairo_fill_preserve(cr_);
  }
  if (style != PolygonStyle::Filled) {
    Stroke();
  }
  cairo_new_path(cr_);
}

void NativeContext::FrameRect(const VX::Rect& rect) {
  if (rect.IsEmpty()) return;
  cairo_new_path(cr_);
  // A stroke is centred on its path. For a rectangle 10 wide and a line of 1 the path runs from
  // 0.5 to 9.5, so the ink covers 0 to 10 and stays inside.
  const double inset = lineWidth_ / 2.0;
  cairo_rectangle(cr_, rect.GetLeft() + inset, rect.GetTop() + inset, rect.GetWidth() - lineWidth_,
                  rect.GetHeight() - lineWidth_);
  Stroke();
}

void NativeContext::FillRect(const VX::Rect& rect) {
  if (rect.IsEmpty()) return;
  cairo_new_path(cr_);
  cairo_rectangle(cr_, rect.GetLeft(), rect.GetTop(), rect.GetWidth(), rect.GetHeight());
  SetSource(back_);
  cairo_fill(cr_);
}

void NativeContext::Clear() {
  cairo_save(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void NativeContext::DrawImage(const NativeImage& image, const ImagePlacement& placement) {
  if (image.IsEmpty()) return;
  cairo_save(cr_);
  cairo_new_path(cr_);
  // Applied to the image's points in reverse order: scaled, then turned, then moved, so (x, y)
  // itself is neither scaled nor turned.
  cairo_translate(cr_, placement.x, placement.y);
  cairo_rotate(cr_, placement.rotation);
  cairo_scale(cr_, placement.scaleX, placement.scaleY);
  cairo_set_source_surface(cr_, image.GetSurface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr_), placement.filter == 0   ? CAIRO_FILTER_NEAREST
                                                  : placement.filter == 1 ? CAIRO_FILTER_BILINEAR
                                                                          : CAIRO_FILTER_GOOD);
  // The edge pixels are repeated outward for the filter and the clip keeps them from spreading, so that a
  // scaled picture's edges are as opaque as its inside.
  cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
  cairo_rectangle(cr_, 0, 0, image.GetWidth(), image.GetHeight());
  cairo_clip(cr_);
  cairo_paint_with_alpha(cr_, std::clamp(static_cast<double>(placement.opacity), 0.0, 1.0));
  cairo_restore(cr_);
}

void NativeContext::DrawText(const QN::UniString& text, int left, int top, short fontSize) {
  DrawText(text, left, top, fontSize, VX::Rect(0, 0, width_, height_));
}

void NativeContext::DrawText(const QN::UniString& text, int left, int top, short fontSize, const VX::Rect& clip) {
  const int cell = VX::Utils::GetCharacterWidth(fontSize);
  const int lineHeight = VX::Utils::GetLineHeight(fontSize);
  cairo_font_face_t* face = TextFace::Get();
  cairo_save(cr_);
  cairo_new_path(cr_);
  // Intersected with the clip from the constructor, so a larger `clip` still cannot reach outside
  // the drawing area.
  cairo_rectangle(cr_, clip.GetLeft(), clip.GetTop(), clip.GetWidth(), clip.GetHeight());
  cairo_clip(cr_);
  SetSource(fore_);
  if (face != nullptr) {
    // The size is chosen so that one advance of the face equals one cell.
    cairo_set_font_face(cr_, face);
    cairo_set_font_size(cr_, cell / TextFace::kAdvancePerSize);
  }
  int x = left;
  int y = top;
  for (char16_t unit : text.GetContent()) {
    if (unit == u'\r') continue;
    if (unit == u'\n') {
      x = left;
      y += lineHeight;
      continue;
    }
    if (unit != u' ' && face != nullptr) {
      // cairo places text by its baseline, taken at three quarters of the line: 12 below the top
      // for a line height of 16. Placing each character by itself keeps rounding in the advances
      // from adding up.
      cairo_move_to(cr_, x, y + lineHeight * 0.75);
      cairo_show_text(cr_, Utf8Of(unit).c_str());
    } else if (unit != u' ') {
      // Without a face a bar stands for the character; at a line height of 16 it is 8 high and
      // starts 4 down.
      cairo_rectangle(cr_, x + 1, y + lineHeight / 4, cell - 2, lineHeight / 2);
      cairo_fill(cr_);
    }
    x += cell;
  }
  cairo_restore(cr_);
}

}  // namespace RodEruziri
