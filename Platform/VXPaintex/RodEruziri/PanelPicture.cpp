/*
 * Paints a dialog panel into a picture from its item data, without a window on the screen.
 * RenderWindow puts a title bar above what RenderPanel makes; RenderPanel paints the background
 * and hands the visible items in index order to DrawItem, which picks a drawing function by the
 * item's kind. Standard items are drawn through an ItemArea, a context moved and cut to the item,
 * so their functions work from (0, 0). User items are asked to draw themselves, and tab controls
 * call RenderPanel again for their pages. The colours are set anew by the helpers before they
 * draw, as the context keeps the last ones.
 */
#include <RodEruziri/PanelPicture.hpp>

#include <algorithm>
#include <cstring>
#include <numbers>
#include <string_view>
#include <vector>

#include <cairo.h>

#include <IO/AtomicFileWriter.hpp>
#include <RodEruziri/DrawingItem.hpp>
#include <RodEruziri/ItemTargets.hpp>
#include <RodEruziri/NativeContext.hpp>
#include <RodEruziri/Placeholders.hpp>
#include <VX/IconHandles.hpp>
#include <VX/Item.hpp>
#include <VX/ItemData.hpp>
#include <VX/Panel.hpp>
#include <VX/ResourceAccess.hpp>
#include <VX/TabPage.hpp>
#include <VX/UserControlModel.hpp>
#include <VX/UserItemObserver.hpp>
#include <VX/Utils.hpp>

namespace RodEruziri {

namespace {

using namespace PictureColors;

const Gfx::Color kDisabledText(160, 160, 160);
const Gfx::Color kHeaderFace(230, 230, 230);
const Gfx::Color kTitleFace(205, 215, 230);
constexpr int kCheckBoxSide = 13;
// Room kept free of text at the right end of a closed pop-up.
constexpr int kPopUpArrowWidth = 16;
// The dialog library's smaller font sizes (VX/Utils.hpp).
constexpr short kSmallFontSize = 4;
constexpr short kSmallestFontSize = 8;

// A context on the picture that draws in one item's coordinates and is cut to the item.
class ItemArea : public NativeContext {
 public:
  // The translation is in place before the base constructor sets its clip, so the clip lands on
  // the item and not on the picture's corner.
  ItemArea(NativeImage& picture, const VX::Rect& rect)
      : NativeContext(Translated(picture, rect), rect.GetWidth(), rect.GetHeight()) {}

  VX::Rect Bounds() const { return VX::Rect(0, 0, GetWidth(), GetHeight()); }
  void Fill(const VX::Rect& rect, const Gfx::Color& color) {
    SetBackColor(color);
    FillRect(rect);
  }
  void Frame(const VX::Rect& rect, const Gfx::Color& color) {
    SetForeColor(color);
    FrameRect(rect);
  }
  void Text(const QN::UniString& text, int left, int top, short fontSize, const Gfx::Color& color) {
    SetForeColor(color);
    DrawText(text, left, top, fontSize);
  }
  // Cut to `box` as well as to the item, so that text in one cell cannot run into its neighbour.
  void TextIn(const VX::Rect& box, const QN::UniString& text, int left, int top, short fontSize,
              const Gfx::Color& color) {
    SetForeColor(color);
    DrawText(text, left, top, fontSize, box);
  }

 private:
  static cairo_t* Translated(NativeImage& picture, const VX::Rect& rect) {
    // The new reference goes to the NativeContext base, which destroys it.
    cairo_t* cr = cairo_create(picture.GetSurface());
    cairo_translate(cr, rect.GetLeft(), rect.GetTop());
    return cr;
  }
};

struct TextStyle {
  short fontSize = 0;
  Gfx::Color color;
};

TextStyle StyleOf(const VX::ItemData& item) { return {item.fontSize, item.enabled ? kText : kDisabledText}; }

int TextWidth(const QN::UniString& text, short fontSize) {
  return VX::Utils::GetTextDimensions(text, fontSize, 1 << 20, 1 << 20, false).width;
}

// One line of text centred vertically in `box` and cut off at its edges; `align` 0 left (with a margin of 2),
// 1 centred, 2 right.
void TextInBox(ItemArea& area, const QN::UniString& text, const VX::Rect& box, int align, const TextStyle& style) {
  const int width = TextWidth(text, style.fontSize);
  const int height = VX::Utils::GetTextDimensions(text, style.fontSize, 1 << 20, 1 << 20, false).height;
  int left = box.GetLeft() + 2;
  if (align == 1) left = box.GetLeft() + (box.GetWidth() - width) / 2;
  if (align == 2) left = box.GetRight() - width - 2;
  area.TextIn(box, text, left, box.GetTop() + (box.GetHeight() - height) / 2, style.fontSize, style.color);
}

// A label's text laid out for its box, as a dialog shows it whole: on one line when it fits; wrapped at its
// blanks when the box has room for the lines; else on one line in a smaller font of the dialog library when
// one fits; else as it stands, cut off at the box's edge.
struct Label {
  QN::UniString text;
  short fontSize = 0;
};

// Tries the layouts in order and returns the first that fits. The box's position plays no part,
// just its size.
Label FitLabel(const QN::UniString& text, short fontSize, const VX::Rect& box) {
  if (TextWidth(text, fontSize) <= box.GetWidth()) return {text, fontSize};
  const QN::UniString wrapped = VX::Utils::WordWrapTextToWidth(text, box.GetWidth(), fontSize, QN::UniString(" "));
  const VX::Size size = VX::Utils::GetTextDimensions(wrapped, fontSize, 1 << 20, 1 << 20, false);
  // Wrapping settles the width at the price of height, so both are measured again on the wrapped
  // text.
  if (size.width <= box.GetWidth() && size.height <= box.GetHeight()) return {wrapped, fontSize};
  for (const short smaller : {kSmallFontSize, kSmallestFontSize}) {
    // Compared by character width, because the font size numbers are identifiers whose order need
    // not follow the width. A font no narrower than the item's own is passed over.
    if (VX::Utils::GetCharacterWidth(smaller) < VX::Utils::GetCharacterWidth(fontSize) &&
        TextWidth(text, smaller) <= box.GetWidth()) {
      return {text, smaller};
    }
  }
  return {text, fontSize};
}

// A label item's text in `box`, laid out by FitLabel, its lines centred vertically; `align` as TextInBox's.
void LabelInBox(ItemArea& area, const VX::ItemData& item, const VX::Rect& box, int align) {
  // The 4 pixels are TextInBox's margin of 2 on both sides; a box 85 wide leaves 81 for the text.
  const Label label = FitLabel(item.text, item.fontSize, VX::Rect(0, 0, box.GetWidth() - 4, box.GetHeight()));
  TextInBox(area, label.text, box, align, {label.fontSize, StyleOf(item).color});
}

// Drawn at its own size. An icon without an image gives an empty picture, which DrawImage leaves
// out.
void DrawIconAt(ItemArea& area, const VX::Icon& icon, int left, int top) {
  NativeImage image = ImageOfIcon(icon);
  ImagePlacement placement;
  placement.x = static_cast<float>(left);
  placement.y = static_cast<float>(top);
  area.DrawImage(image, placement);
}

void DrawButton(ItemArea& area, const VX::ItemData& item, bool pressed) {
  area.Fill(area.Bounds(), pressed ? kFrame : kButtonFace);
  area.Frame(area.Bounds(), kFrame);
  if (!item.icon.IsEmpty()) {
    NativeImage icon = ImageOfIcon(item.icon);
    // An icon larger than the button gets negative offsets; it stays centred and the item's clip
    // cuts its edges.
    DrawIconAt(area, item.icon, (area.GetWidth() - icon.GetWidth()) / 2, (area.GetHeight() - icon.GetHeight()) / 2);
  }
  // Drawn last, so that the text lies over the icon when a button has both.
  TextInBox(area, item.text, area.Bounds(), 1, StyleOf(item));
}

void DrawEdit(ItemArea& area, const VX::ItemData& item) {
  area.Fill(area.Bounds(), item.enabled ? kWhite : kFace);
  area.Frame(area.Bounds(), kFrame);
  QN::UniString shown = item.text;
  // One asterisk stands for each character counted by GetLength, so the picture shows the length
  // and not the text.
  if (item.GetKind() == VX::ItemKind::PasswordEdit) shown = QN::UniString(std::u16string(item.text.GetLength(), u'*'));
  if (item.GetKind() == VX::ItemKind::MultiLineEdit) {
    // Its lines wrap at the blanks to the width inside the frame, as the edit shows them; what is below the
    // frame is cut off.
    const int inner = std::max(1, area.GetWidth() - 6);
    const QN::UniString wrapped = VX::Utils::WordWrapTextToWidth(shown, inner, item.fontSize, QN::UniString(" "));
    // The box leaves out the outermost pixel on each side, so long text does not paint over the
    // frame.
    area.TextIn(VX::Rect(1, 1, area.GetWidth() - 1, area.GetHeight() - 1), wrapped, 3, 3, item.fontSize,
                StyleOf(item).color);
  } else {
    TextInBox(area, shown, area.Bounds(), 0, StyleOf(item));
  }
}

// A closed pop-up: one line high however tall its layout rectangle (the open list's room), with the shown
// entry's icon and text and the arrow.
void DrawClosedPopUp(ItemArea& area, const VX::ItemData& item, const QN::UniString& text, const VX::Icon& icon) {
  // With a line height of 16 the box is 22 high, even in an item 200 high; an item 18 high keeps
  // its 18.
  const int lineHeight = std::min(area.GetHeight(), VX::Utils::GetLineHeight(item.fontSize) + 6);
  const VX::Rect box(0, 0, area.GetWidth(), lineHeight);
  area.Fill(box, kWhite);
  area.Frame(box, kFrame);
  int textLeft = 0;
  const NativeImage image = ImageOfIcon(icon);
  if (!image.IsEmpty()) {
    DrawIconAt(area, icon, 3, (lineHeight - image.GetHeight()) / 2);
    // TextInBox adds its margin of 2, so beside an icon 16 wide the text starts at 21, and without
    // an icon at 2.
    textLeft = 3 + image.GetWidth();
  }
  TextInBox(area, text, VX::Rect(textLeft, 0, area.GetWidth() - kPopUpArrowWidth, lineHeight), 0, StyleOf(item));
  const float middle = static_cast<float>(lineHeight) / 2;
  const auto right = static_cast<float>(area.GetWidth() - 5);
  area.SetBackColor(kFrame);
  // The arrow is a triangle pointing down. In an item 100 wide with a box 22 high its upper edge
  // runs from 87 to 95 at height 9, and its tip is at (91, 14), inside the 16 pixels kept free of
  // text.
  area.BeginPolygon();
  area.MoveTo(right - 8, middle - 2);
  area.LineTo(right, middle - 2);
  area.LineTo(right - 4, middle + 3);
  area.EndPolygon(PolygonStyle::Filled);
}

void DrawPopUp(ItemArea& area, const VX::ItemData& item) {
  // `selected` counts from 1. A value of 0 or below, or one past the last entry, gives an empty
  // closed pop-up instead of an access outside the vector.
  if (item.popUp != nullptr && item.popUp->selected > 0 &&
      static_cast<size_t>(item.popUp->selected) <= item.popUp->entries.size()) {
    const VX::PopUpEntry& entry = item.popUp->entries[static_cast<size_t>(item.popUp->selected - 1)];
    DrawClosedPopUp(area, item, entry.text, entry.icon);
  } else {
    DrawClosedPopUp(area, item, QN::UniString(), VX::Icon());
  }
}

// A user control that shows one of its entries (a pop-up button showing its choice) is drawn as a closed
// pop-up with that entry; any other as a button.
void DrawUserControl(ItemArea& area, const VX::ItemData& item) {
  // A control without a model counts as showing no entry and so becomes a button.
  const short shown = item.controlModel != nullptr ? item.controlModel->GetShownEntry() : 0;
  if (shown <= 0) {
    DrawButton(area, item, false);
    return;
  }
  // Held in a local for the rest of the function, as `entry` below refers into it.
  const std::vector<VX::UserControlModel::Entry> entries = item.controlModel->GetEntries();
  if (static_cast<size_t>(shown) > entries.size()) {
    DrawClosedPopUp(area, item, QN::UniString(), VX::Icon());
    return;
  }
  const VX::UserControlModel::Entry& entry = entries[static_cast<size_t>(shown - 1)];
  DrawClosedPopUp(area, item, entry.text, entry.icon);
}

// A circle inscribed in `box`, framed and filled in `fill`.
void DrawCircle(ItemArea& area, const VX::Rect& box, const Gfx::Color& fill) {
  // Half a pixel in from the box, so that the outline of width 1 stays inside: for a box 13 wide
  // the path runs from 0.5 to 12.5 and the ink from 0 to 13.
  const ArcBox circle{static_cast<float>(box.GetLeft()) + 0.5F, static_cast<float>(box.GetTop()) + 0.5F,
                      static_cast<float>(box.GetWidth()) - 1, static_cast<float>(box.GetHeight()) - 1};
  area.SetForeColor(kFrame);
  area.SetBackColor(fill);
  // BeginPolygon clears the current point, so ArcTo adds no line from an earlier shape to the
  // circle.
  area.BeginPolygon();
  area.ArcTo(circle, 0, 2 * std::numbers::pi_v<float>);
  area.EndPolygon(PolygonStyle::FilledAndFramed);
}

// A check box is a square, checked with a square inside; a radio button a circle, chosen with a dot inside.
void DrawCheck(ItemArea& area, const VX::ItemData& item) {
  // In an item 20 high the box starts at 3 and ends at 16; the mark, 7 on a side, runs from 6 to
  // 13 and leaves 3 pixels free all round.
  const int top = (area.GetHeight() - kCheckBoxSide) / 2;
  const VX::Rect box = VX::Rect::FromSize(0, top, kCheckBoxSide, kCheckBoxSide);
  const VX::Rect mark = VX::Rect::FromSize(3, top + 3, kCheckBoxSide - 6, kCheckBoxSide - 6);
  if (item.GetKind() == VX::ItemKind::RadioButton) {
    DrawCircle(area, box, kWhite);
    if (item.value != 0) DrawCircle(area, mark, kText);
  } else {
    area.Fill(box, kWhite);
    area.Frame(box, kFrame);
    if (item.value != 0) area.Fill(mark, kText);
  }
  LabelInBox(area, item, VX::Rect(kCheckBoxSide + 2, 0, area.GetWidth(), area.GetHeight()), 0);
}

// REQUIRES: `item.list` is not null; DrawItem tests it before the call. Rows are painted from the
// scroll position down until the area is full.
void DrawList(ItemArea& area, const VX::ItemData& item) {
  area.Fill(area.Bounds(), kWhite);
  const VX::ListModel& list = *item.list;
  // The first row starts below the frame line, or directly under the header when there is one.
  int top = 1;
  if (list.hasHeader) {
    const int height = VX::Utils::GetLineHeight(item.fontSize) + 4;
    area.Fill(VX::Rect(0, 0, area.GetWidth(), height), kHeaderFace);
    // Stops at the shorter of the two lists, as a header cell needs a field for its place.
    for (size_t field = 0; field < list.header.size() && field < list.fields.size(); ++field) {
      const VX::Rect cell(list.fields[field].begin, 0, list.fields[field].end, height);
      area.Frame(cell, kFrame);
      TextInBox(area, list.header[field].text, cell, 0, StyleOf(item));
    }
    top = height;
  }
  // At least 1, so that `top` moves on with each row and the loop can stop at the bottom of the
  // area.
  const int rowHeight = std::max(1, list.itemHeight);
  // The scroll position is used as the index of the first row shown, counted from 0; a negative
  // one shows the list from its start.
  for (size_t row = static_cast<size_t>(std::max<short>(0, list.scrollPosition)); row < list.rows.size(); ++row) {
    if (top >= area.GetHeight()) break;
    const VX::ListRow& data = list.rows[row];
    const VX::Rect line(0, top, area.GetWidth(), top + rowHeight);
    // Selection comes before the row's own background, and below before its own text colour, so a
    // selected row looks the same whatever its colours.
    if (data.selected)
      area.Fill(line, kSelection);
    else if (data.background)
      area.Fill(line, *data.background);
    TextStyle style = StyleOf(item);
    if (data.selected)
      style.color = kWhite;
    else if (data.textColor)
      style.color = *data.textColor;
    for (size_t field = 0; field < data.cells.size(); ++field) {
      // A cell beyond the defined fields is given the whole width of the list.
      const VX::TabField tab =
          field < list.fields.size() ? list.fields[field] : VX::TabField{0, static_cast<short>(area.GetWidth())};
      VX::Rect cell(tab.begin, top, tab.end, top + rowHeight);
      if (!data.cells[field].icon.IsEmpty()) {
        NativeImage icon = ImageOfIcon(data.cells[field].icon);
        DrawIconAt(area, data.cells[field].icon, cell.GetLeft() + 1, top + (rowHeight - icon.GetHeight()) / 2);
        // The text is aligned in what is left of the cell: an icon 16 wide moves its left edge by
        // 18.
        cell.SetLeft(cell.GetLeft() + icon.GetWidth() + 2);
      }
      TextInBox(area, data.cells[field].text, cell,
                tab.justification == 1    ? 1
                : tab.justification == -1 ? 2
                                          : 0,
                style);
    }
    top += rowHeight;
  }
  // Drawn last, because the row backgrounds run over the full width and would cover the frame.
  area.Frame(area.Bounds(), kFrame);
}

void DrawBar(ItemArea& area, const VX::ItemData& item) {
  area.Fill(area.Bounds(), kWhite);
  // Taken in 64 bits, which also carries the multiplication below. A span of 0 or less leaves the
  // bar empty and avoids a division by 0.
  const int64_t span = item.maximum - item.minimum;
  if (span > 0) {
    const int64_t done = std::clamp<int64_t>(item.value - item.minimum, 0, span);
    // With a range of 0 to 200, a value of 50 and a width of 120, the filled part is 120 * 50 /
    // 200 = 30 pixels wide.
    area.Fill(VX::Rect(0, 0, static_cast<int>(area.GetWidth() * done / span), area.GetHeight()), kSelection);
  }
  area.Frame(area.Bounds(), kFrame);
}

// The page that shows in the tab control, drawn over its area.
void DrawTabPages(ItemArea& area, const VX::ItemData& item) {
  for (VX::TabPage* page : item.pages) {
    // The page is a panel too, so this goes back through RenderPanel and DrawItem, and tab
    // controls inside pages are drawn likewise. The page's corner lands on the tab control's, and
    // what is larger than the item is cut off.
    if (page->IsVisible()) area.DrawImage(RenderPanel(*page), ImagePlacement());
  }
  area.Frame(area.Bounds(), kFrame);
}

// A user item can reach the picture in two ways: its observers draw straight into it while the
// scope lives, or a drawing item built on it holds a layer that is composed on top afterwards.
void DrawUserItem(NativeImage& picture, VX::ItemData& item) {
  {
    // The block ends the scope before the layer is composed, so that ItemTargets::FindPicture
    // gives out this picture just while the observers run.
    ItemTargets::PictureScope scope(item, picture.GetSurface(), item.rect);
    VX::Item::ForEachView(item, [](VX::Item& view) {
      view.NotifyObservers<VX::UserItemObserver>(
          [&view](VX::UserItemObserver& observer) { observer.UserItemUpdate(VX::UserItemUpdateEvent(view)); });
    });
  }
  if (DrawingItem* drawing = ItemTargets::FindDrawingItem(item)) {
    ImagePlacement placement;
    // Item rectangles are in panel coordinates, which are those of the picture as well.
    placement.x = static_cast<float>(item.rect.GetLeft());
    placement.y = static_cast<float>(item.rect.GetTop());
    picture.DrawImage(drawing->Compose(), placement);
  }
}

// User items are dealt with before an ItemArea is made, as their own contexts draw on the same
// picture and two must not be at work on it at once.
void DrawItem(NativeImage& picture, VX::ItemData& item) {
  if (item.GetKind() == VX::ItemKind::UserItem) {
    DrawUserItem(picture, item);
    return;
  }
  ItemArea area(picture, item.rect);
  switch (item.GetKind()) {
    case VX::ItemKind::Button:
    case VX::ItemKind::IconButton:
      DrawButton(area, item, false);
      break;
    case VX::ItemKind::UserControl:
      DrawUserControl(area, item);
      break;
    case VX::ItemKind::PushCheck:
      DrawButton(area, item, item.value != 0);
      break;
    // Stands in the item's top left corner without TextInBox's margin, so the full width is
    // offered to FitLabel.
    case VX::ItemKind::LeftText: {
      const Label label = FitLabel(item.text, item.fontSize, area.Bounds());
      area.Text(label.text, 0, 0, label.fontSize, StyleOf(item).color);
      break;
    }
    case VX::ItemKind::CenterText:
      // A box one line high at the top keeps the text there; centring in the full bounds would
      // move it down in a tall item.
      TextInBox(area, item.text, VX::Rect(0, 0, area.GetWidth(), VX::Utils::GetLineHeight(item.fontSize)), 1,
                StyleOf(item));
      break;
    case VX::ItemKind::RightText:
      TextInBox(area, item.text, VX::Rect(0, 0, area.GetWidth(), VX::Utils::GetLineHeight(item.fontSize)), 2,
                StyleOf(item));
      break;
    case VX::ItemKind::Icon:
      DrawIconAt(area, item.icon, 0, 0);
      break;
    case VX::ItemKind::TextEdit:
    case VX::ItemKind::PasswordEdit:
    case VX::ItemKind::PosIntEdit:
    case VX::ItemKind::MultiLineEdit:
    case VX::ItemKind::DateControl:
    case VX::ItemKind::TimeControl:
      DrawEdit(area, item);
      break;
    case VX::ItemKind::PopUp:
      DrawPopUp(area, item);
      break;
    case VX::ItemKind::CheckBox:
    case VX::ItemKind::RadioButton:
      DrawCheck(area, item);
      break;
    case VX::ItemKind::Separator:
    case VX::ItemKind::Splitter:
      area.Fill(area.Bounds(), kFrame);
      break;
    case VX::ItemKind::GroupBox:
      // The order matters: the frame's upper edge runs through the middle of the title line, the
      // patch in the face colour then breaks it, and the title goes into the gap. With a line
      // height of 16 the edge is at 8, and the patch reaches 2 pixels past the text on both sides.
      area.Frame(VX::Rect(0, VX::Utils::GetLineHeight(item.fontSize) / 2, area.GetWidth(), area.GetHeight()), kFrame);
      area.Fill(
          VX::Rect::FromSize(6, 0, TextWidth(item.text, item.fontSize) + 4, VX::Utils::GetLineHeight(item.fontSize)),
          kFace);
      area.Text(item.text, 8, 0, item.fontSize, StyleOf(item).color);
      break;
    case VX::ItemKind::SingleSelListBox:
    case VX::ItemKind::MultiSelListBox:
    case VX::ItemKind::SingleSelListView:
    case VX::ItemKind::MultiSelListView:
      if (item.list != nullptr) DrawList(area, item);
      break;
    case VX::ItemKind::BarControl:
      DrawBar(area, item);
      break;
    case VX::ItemKind::TabControl:
    case VX::ItemKind::SimpleTab:
      DrawTabPages(area, item);
      break;
    // Dealt with before the switch.
    case VX::ItemKind::UserItem:
      break;
  }
}

}  // namespace

NativeImage ImageOfIcon(const VX::Icon& icon) {
  if (icon.GetHandle() != 0) {
    std::shared_ptr<const VX::IconPixels> pixels = VX::GetIconPixels(icon.GetHandle());
    if (pixels == nullptr) return NativeImage();
    NativeImage image = NativeImage::Create(pixels->width, pixels->height);
    if (image.IsEmpty()) return image;
    cairo_surface_t* surface = image.GetSurface();
    // cairo asks for a flush before its memory is written directly and for
    // cairo_surface_mark_dirty afterwards; without them it may work with stale pixels.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < pixels->height; ++y) {
      // Copied row by row, because a surface row is `stride` bytes long and the source rows follow
      // each other without gaps. The words go over unchanged, so cairo reads them as premultiplied
      // ARGB.
      std::memcpy(data + static_cast<ptrdiff_t>(y) * stride,
                  &pixels->argb[static_cast<size_t>(y) * static_cast<size_t>(pixels->width)],
                  static_cast<size_t>(pixels->width) * sizeof(uint32_t));
    }
    cairo_surface_mark_dirty(surface);
    return image;
  }
  if (icon.GetResourceId() < 0) return MakePlaceholder(VX::ResourceType::Icon, icon.GetResourceId(), 16, 16);
  if (icon.GetResourceId() == 0) return NativeImage();
  std::shared_ptr<const VX::ImageResource> resource =
      VX::ResourceAccess::FindIcon(icon.GetResourceId(), icon.GetResourceModule());
  if (resource == nullptr) return NativeImage();
  return MakePlaceholder(VX::ResourceType::Icon, icon.GetResourceId(), resource->width, resource->height);
}

// Items are numbered from 1 and painted in that order, so a later item covers an earlier one where
// they overlap. A client area without width or height gives an empty picture.
NativeImage RenderPanel(VX::Panel& panel) {
  NativeImage picture = NativeImage::Create(panel.GetClientWidth(), panel.GetClientHeight());
  picture.FillRect(0, 0, static_cast<float>(picture.GetWidth()), static_cast<float>(picture.GetHeight()), kFace);
  for (short index = 1; index <= panel.GetItemCount(); ++index) {
    VX::ItemData& item = panel.GetItemData(index);
    if (item.visible) DrawItem(picture, item);
  }
  return picture;
}

NativeImage RenderWindow(VX::Panel& panel) {
  NativeImage client = RenderPanel(panel);
  // A panel without a title is returned as its client area alone, with no bar above it.
  if (panel.GetTitle().IsEmpty() || client.IsEmpty()) return client;
  NativeImage window = NativeImage::Create(client.GetWidth(), client.GetHeight() + kTitleBarHeight);
  {
    // The block ends the bar's context before the client picture is drawn onto the same window
    // picture.
    ItemArea bar(window, VX::Rect(0, 0, client.GetWidth(), kTitleBarHeight));
    bar.Fill(bar.Bounds(), kTitleFace);
    // The bar's lowest row of pixels is the line that parts it from the client area.
    bar.Fill(VX::Rect(0, kTitleBarHeight - 1, client.GetWidth(), kTitleBarHeight), kFrame);
    TextInBox(bar, panel.GetTitle(), VX::Rect(6, 0, client.GetWidth() - 6, kTitleBarHeight - 1), 0, {0, kText});
  }
  ImagePlacement below;
  below.y = static_cast<float>(kTitleBarHeight);
  window.DrawImage(client, below);
  return window;
}

int32_t WritePanelPicture(VX::Panel& panel, const IO::Location& file) {
  return WritePicture(RenderWindow(panel), file);
}

int32_t WritePicture(const NativeImage& picture, const IO::Location& file) {
  const std::vector<uint8_t> png = picture.Encode(ImageFormat::PNG);
  // The view borrows the bytes of `png`, which must therefore live until the call returns. The
  // writer's result is passed on unchanged.
  return IO::AtomicFileWriter::ReplaceContent(file,
                                              std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

}  // namespace RodEruziri
