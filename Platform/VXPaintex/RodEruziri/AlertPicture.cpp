/*
 * Paints an alert's record into a new picture. The texts are wrapped first, because their number
 * of lines decides how high the picture is and where the buttons go. Then the background, the
 * mark, the text blocks and the row of buttons are drawn through one NativeContext. Measuring and
 * drawing share the metrics of VX::Utils at font size 0, so the computed places match the text.
 */
#include <RodEruziri/AlertPicture.hpp>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <RodEruziri/NativeContext.hpp>
#include <RodEruziri/PictureColors.hpp>
#include <VX/Utils.hpp>

namespace RodEruziri {

namespace {

using namespace PictureColors;

const Gfx::Color kDetailText(80, 80, 80);

constexpr int kWidth = 420;
constexpr int kMargin = 12;
constexpr int kMarkSide = 32;
constexpr int kTextLeft = kMargin + kMarkSide + kMargin;
// 420 - 56 - 12 = 352, room for 50 characters of width 7.
constexpr int kTextWidth = kWidth - kTextLeft - kMargin;
constexpr int kButtonHeight = 25;
constexpr int kButtonMinWidth = 90;
constexpr int kGap = 8;

struct Mark {
  Gfx::Color color;
  const char* sign;
};

Mark MarkOf(VX::AlertKind kind) {
  switch (kind) {
    case VX::AlertKind::Error:
      return {Gfx::Color(204, 51, 51), "x"};
    case VX::AlertKind::Warning:
      return {Gfx::Color(230, 160, 30), "!"};
    case VX::AlertKind::Note:
      return {Gfx::Color(60, 120, 200), "?"};
    default:
      return {Gfx::Color(60, 120, 200), "i"};
  }
}

// The lines of `text` wrapped at blanks to the text column.
std::vector<QN::UniString> Lines(const QN::UniString& text) {
  std::vector<QN::UniString> lines;
  // The loop below would turn an empty text into one empty line.
  if (text.IsEmpty()) return lines;
  const std::u16string content = VX::Utils::WordWrapTextToWidth(text, kTextWidth, 0, " ").GetContent();
  // The view points into `content`, which therefore has to outlive the loop.
  const std::u16string_view wrapped = content;
  size_t start = 0;
  for (size_t end = wrapped.find(u'\n');; end = wrapped.find(u'\n', start)) {
    lines.emplace_back(
        wrapped.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start));
    // The last line has no line feed after it, so the loop ends only after adding it.
    if (end == std::u16string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

// The texts of the alert, one block per text, the colour of each block first.
std::vector<std::pair<Gfx::Color, std::vector<QN::UniString>>> Blocks(const VX::AlertRecord& alert) {
  std::vector<std::pair<Gfx::Color, std::vector<QN::UniString>>> blocks;
  if (!alert.found) {
    blocks.emplace_back(kText, Lines(QN::UniString::Printf("(alert %d does not exist)", alert.id)));
    return blocks;
  }
  for (const auto& [text, color] :
       {std::pair{alert.title, kText}, std::pair{alert.message, kText}, std::pair{alert.detail, kDetailText}}) {
    // An empty text makes no block and so leaves no gap in the picture.
    if (!text.IsEmpty()) blocks.emplace_back(color, Lines(text));
  }
  return blocks;
}

int ButtonWidth(const QN::UniString& text) {
  // Eight units of padding on each side: 12 characters give 84 + 16 = 100, while 10 give 86 and
  // are raised to 90.
  return std::max(kButtonMinWidth, static_cast<int>(text.GetLength()) * VX::Utils::GetCharacterWidth(0) + 16);
}

void DrawButtons(NativeContext& context, const VX::AlertRecord& alert, int top) {
  const int lineHeight = VX::Utils::GetLineHeight(0);
  // Buttons are placed from the right margin leftwards, so `right` is the right edge of the next
  // one.
  int right = kWidth - kMargin;
  for (size_t index = 0; index < alert.buttons.size(); ++index) {
    const QN::UniString& text = alert.buttons[index];
    // A button without text takes no room, but its index still counts, which keeps the numbers of
    // the later buttons in line with `answer`.
    if (text.IsEmpty()) continue;
    const int width = ButtonWidth(text);
    const VX::Rect box(right - width, top, right, top + kButtonHeight);
    // `answer` counts from 1: the button at index 0 is pressed when it is 1.
    const bool pressed = alert.answer == static_cast<short>(index + 1);
    context.SetBackColor(pressed ? kSelection : kButtonFace);
    context.FillRect(box);
    context.SetForeColor(kFrame);
    context.FrameRect(box);
    context.SetForeColor(pressed ? kWhite : kText);
    const int textWidth = static_cast<int>(text.GetLength()) * VX::Utils::GetCharacterWidth(0);
    context.DrawText(text, box.GetLeft() + (width - textWidth) / 2, top + (kButtonHeight - lineHeight) / 2, 0, box);
    right -= width + kGap;
  }
}

}  // namespace

NativeImage RenderAlert(const VX::AlertRecord& alert) {
  const int lineHeight = VX::Utils::GetLineHeight(0);
  const auto blocks = Blocks(alert);
  int textHeight = 0;
  // Each block adds its lines and one gap, just as the drawing loop below advances `top`; change
  // both together, or the texts run into the buttons.
  for (const auto& block : blocks) textHeight += static_cast<int>(block.second.size()) * lineHeight + kGap;
  // The mark sets the least height. A single block of two lines needs 2 * 16 + 8 = 40, so the
  // buttons start at 12 + 40 + 8 = 60 and the picture is 60 + 25 + 12 = 97 high.
  const int buttonsTop = kMargin + std::max(kMarkSide, textHeight) + kGap;
  NativeImage picture = NativeImage::Create(kWidth, buttonsTop + kButtonHeight + kMargin);
  picture.FillRect(0, 0, static_cast<float>(picture.GetWidth()), static_cast<float>(picture.GetHeight()), kFace);
  NativeContext context(picture);
  context.SetForeColor(kFrame);
  context.FrameRect(VX::Rect(0, 0, picture.GetWidth(), picture.GetHeight()));

  const Mark mark = MarkOf(alert.kind);
  const VX::Rect markBox = VX::Rect::FromSize(kMargin, kMargin, kMarkSide, kMarkSide);
  context.SetBackColor(mark.color);
  context.FillRect(markBox);
  context.SetForeColor(kWhite);
  // The sign is centred in the mark: (32 - 7) / 2 = 12 from its left and (32 - 16) / 2 = 8 from
  // its top.
  context.DrawText(QN::UniString(mark.sign), kMargin + (kMarkSide - VX::Utils::GetCharacterWidth(0)) / 2,
                   kMargin + (kMarkSide - lineHeight) / 2, 0);

  int top = kMargin;
  for (const auto& [color, lines] : blocks) {
    context.SetForeColor(color);
    for (const QN::UniString& line : lines) {
      context.DrawText(line, kTextLeft, top, 0);
      top += lineHeight;
    }
    // The gap follows the last block too, as counted in `textHeight`.
    top += kGap;
  }
  DrawButtons(context, alert, buttonsTop);
  return picture;
}

}  // namespace RodEruziri
