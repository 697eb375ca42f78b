#pragma once

struct _cairo_font_face;

// The one monospaced font texts are drawn in, read by FreeType straight from its file (no font
// configuration, whose caches would outlive the process's checks). Not for use outside the drawing library.
//
// Thread rules: any thread.

namespace RodEruziri::TextFace {

// The font, or null when the font file is missing: texts are then drawn as grey bars.
_cairo_font_face* Get();
// How wide a character of the font is, relative to its size.
inline constexpr double kAdvancePerSize = 0.6021;

}  // namespace RodEruziri::TextFace
