/*
 * Measures and wraps text with fixed character metrics and moves rectangles into a screen.
 * GetTextDimensions splits the text at its line ends, wraps the lines if asked and multiplies the
 * counts by the metrics; CanTextFitInArea builds on it. WordWrapTextToWidth works apart from
 * these, on pieces that end with the caller's break text.
 */
#include <VX/Utils.hpp>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace VX {

Rect GetMonitorRectFromRect(const Rect&) { return Rect(0, 0, kScreenWidth, kScreenHeight); }

}  // namespace VX

namespace VX::Utils {

namespace {

// The lines of `text`: "\r\n", "\n" and "\r" each end one.
std::vector<std::u16string> SplitLines(const std::u16string& text) {
  // Starting with one line means that an empty text has one line and a closing line end adds an
  // empty one: "a\r\n" gives "a" and "".
  std::vector<std::u16string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

// Breaks one line into lines of at most `maxChars` characters, at the last blank that allows it.
void WrapLine(const std::u16string& line, size_t maxChars, std::vector<std::u16string>& out) {
  std::u16string rest = line;
  while (rest.size() > maxChars) {
    // The search includes index `maxChars` itself, as a blank there leaves a line of exactly the
    // permitted length: with 5, "hello world" gives "hello" and "world".
    size_t blank = rest.rfind(u' ', maxChars);
    // A blank at the very start would give an empty line, so the text is cut at the limit instead,
    // as for a word without blanks.
    if (blank == std::u16string::npos || blank == 0) {
      out.push_back(rest.substr(0, maxChars));
      rest.erase(0, maxChars);
    } else {
      out.push_back(rest.substr(0, blank));
      rest.erase(0, blank + 1);
    }
  }
  out.push_back(rest);
}

std::vector<std::u16string> LayOut(const QN::UniString& text, short fontSize, int widthLimit, bool wordWrap) {
  std::vector<std::u16string> lines = SplitLines(text.GetContent());
  if (!wordWrap) return lines;
  // At least one character per line, since WrapLine would never get shorter text with a limit of
  // 0. A width of 100 at font size 0 gives 100 / 7 = 14 characters.
  size_t maxChars = static_cast<size_t>(std::max(1, widthLimit / GetCharacterWidth(fontSize)));
  std::vector<std::u16string> wrapped;
  for (const std::u16string& line : lines) WrapLine(line, maxChars, wrapped);
  return wrapped;
}

}  // namespace

int GetCharacterWidth(short fontSize) {
  switch (fontSize) {
    case 4:
      return 6;
    case 8:
      return 5;
    default:
      return 7;
  }
}

int GetLineHeight(short fontSize) {
  switch (fontSize) {
    case 4:
      return 14;
    case 8:
      return 12;
    default:
      return 16;
  }
}

Size GetTextDimensions(const QN::UniString& text, short fontSize, int widthLimit, int heightLimit, bool wordWrap) {
  // Without this an empty text would be one line high.
  if (text.IsEmpty()) return Size{};
  std::vector<std::u16string> lines = LayOut(text, fontSize, widthLimit, wordWrap);
  size_t widest = 0;
  for (const std::u16string& line : lines) widest = std::max(widest, line.size());
  int width = static_cast<int>(widest) * GetCharacterWidth(fontSize);
  int height = static_cast<int>(lines.size()) * GetLineHeight(fontSize);
  return Size{std::min(width, widthLimit), std::min(height, heightLimit)};
}

QN::UniString WordWrapTextToWidth(const QN::UniString& text, int width, short fontSize,
                                  const QN::UniString& breakText) {
  const std::u16string& source = text.GetContent();
  const std::u16string& separator = breakText.GetContent();
  const int charWidth = GetCharacterWidth(fontSize);
  std::u16string result;
  int lineWidth = 0;
  size_t start = 0;
  while (start < source.size()) {
    // A piece runs up to and including the next break text; without one, or with an empty break
    // text, it is all the rest.
    size_t end = separator.empty() ? std::u16string::npos : source.find(separator, start);
    end = end == std::u16string::npos ? source.size() : end + separator.size();
    std::u16string piece = source.substr(start, end - start);
    start = end;
    int pieceWidth = static_cast<int>(piece.size()) * charWidth;
    // A piece that is too wide alone stays whole on its own line. With width 70 and font size 0,
    // "aaaa bbbb cc" has pieces of 35, 35 and 14: the first two fill the line exactly, and "cc"
    // goes to the next.
    if (lineWidth > 0 && lineWidth + pieceWidth > width) {
      result += u'\n';
      lineWidth = 0;
    }
    result += piece;
    // After a line end inside the piece, only what follows the last one counts towards the current
    // line.
    size_t lastBreak = piece.find_last_of(u"\r\n");
    lineWidth = lastBreak == std::u16string::npos ? lineWidth + pieceWidth
                                                  : static_cast<int>(piece.size() - lastBreak - 1) * charWidth;
  }
  return QN::UniString(std::move(result));
}

bool CanTextFitInArea(const QN::UniString& text, const Rect& area, short fontSize) {
  // The height is left uncapped, because a capped one would hide that the text is too high.
  Size size = GetTextDimensions(text, fontSize, area.GetWidth(), INT_MAX, true);
  return size.height <= area.GetHeight();
}

void KeepRectInScreen(Rect& rect, const Rect& screen) {
  int dx = 0;
  int dy = 0;
  if (rect.GetRight() > screen.GetRight()) dx = screen.GetRight() - rect.GetRight();
  // Left and top are checked last, so they win when the rectangle is too large. On a screen from 0
  // to 1920, a rectangle from 100 to 2100 first gets dx = -180, then -100, and starts at 0.
  if (rect.GetLeft() + dx < screen.GetLeft()) dx = screen.GetLeft() - rect.GetLeft();
  if (rect.GetBottom() > screen.GetBottom()) dy = screen.GetBottom() - rect.GetBottom();
  if (rect.GetTop() + dy < screen.GetTop()) dy = screen.GetTop() - rect.GetTop();
  rect.Offset(dx, dy);
}

}  // namespace VX::Utils
