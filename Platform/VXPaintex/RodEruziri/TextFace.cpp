/*
 * Loads one font file through FreeType, wraps it as a cairo font face and keeps the result for the
 * life of the process.
 */
#include <RodEruziri/TextFace.hpp>

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace RodEruziri::TextFace {

namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// Made once and never released: texts may be drawn until the process ends.
cairo_font_face_t* Load() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(library, kFontFile, 0, &face) != 0) {
    FT_Done_FreeType(library);
    return nullptr;
  }
  // Cairo does not take over the FreeType face, so on success both face and library must stay open
  // as long as the font is used.
  cairo_font_face_t* font = cairo_ft_font_face_create_for_ft_face(face, 0);
  // Cairo reports failure through an error object rather than null, hence the status check.
  if (cairo_font_face_status(font) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(font);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return nullptr;
  }
  return font;
}

}  // namespace

cairo_font_face_t* Get() {
  // The static runs Load once, even with several threads calling. A null result is kept too, so a
  // failed load is not tried again.
  static cairo_font_face_t* const font = Load();
  return font;
}

}  // namespace RodEruziri::TextFace
