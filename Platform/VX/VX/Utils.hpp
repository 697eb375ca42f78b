#pragma once

#include <QN/UniString.hpp>
#include <VX/Geometry.hpp>

// Text measuring and screen placement. There is no screen here, so text metrics are fixed: every character
// (UTF-16 unit) of a line is as wide as its font size gives, every line as high; a line feed (or a carriage
// return followed by one) starts a new line. This keeps the layout arithmetic of dialogs exact in tests.
//
//   font size code   character width   line height
//   0 (standard)     7                 16
//   4 (small)        6                 14
//   8 (tiny)         5                 12
//   any other        7                 16
//
// Thread rules: pure functions; callable from any thread.

namespace VX {

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// The one monitor of the headless screen.
inline constexpr int kScreenWidth = 1920;
inline constexpr int kScreenHeight = 1080;

// The monitor that holds most of `rect`: always the one 1920 x 1080 monitor at (0, 0).
Rect GetMonitorRectFromRect(const Rect& rect);

}  // namespace VX

namespace VX::Utils {

int GetCharacterWidth(short fontSize);
int GetLineHeight(short fontSize);

// The width of the widest line and the height of all lines of `text`. With `wordWrap` lines longer than
// `widthLimit` are broken at blanks (or, for a word that does not fit alone, inside it). The result is
// capped at `widthLimit` and `heightLimit`.
Size GetTextDimensions(const QN::UniString& text, short fontSize, int widthLimit, int heightLimit, bool wordWrap);

// `text` with a line feed after each occurrence of `breakText` at which the line would otherwise grow wider
// than `width`; the break text itself stays at the end of the line.
QN::UniString WordWrapTextToWidth(const QN::UniString& text, int width, short fontSize, const QN::UniString& breakText);

// Whether `text`, wrapped at blanks to the width of `area`, fits into `area`.
bool CanTextFitInArea(const QN::UniString& text, const Rect& area, short fontSize);

// Moves `rect` the least distance that puts it inside `screen`; a rectangle larger than the screen keeps its
// top-left corner at the screen's.
void KeepRectInScreen(Rect& rect, const Rect& screen);

}  // namespace VX::Utils
