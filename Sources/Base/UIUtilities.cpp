/*
 * Reads the library's strings, alerts and pictures through one stored module id, and rearranges
 * list boxes through their row, header and tab-field calls. SetLibResModule has to store the id
 * before the library's resources are read. String and alert helpers make the module active with a
 * scope object while they run, whereas pictures and icons are given the id directly. Numbers,
 * four-character codes and tab widths start as string-list items and are converted here. Sorting
 * works on a captured copy of the rows and then writes them back in their new order.
 */
#include "Base/UIUtilities.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <FTM/FileType.hpp>
#include <QN/String.hpp>
#include <QN/ThreadChecker.hpp>
#include <RS/RSModuleScope.hpp>
#include <RS/ResourceManager.hpp>
#include <VX/Alerts.hpp>

#include "Base/DefaultSortPredicatum.hpp"
#include "Base/LibResModuleScope.hpp"

namespace OVC {

namespace {

// Stored with release and loaded with acquire, so a thread that sees the id also sees what the
// registering thread wrote before storing it.
std::atomic<int64_t> libResModule{0};

}  // namespace

int64_t GetLibResModule() { return libResModule.load(std::memory_order_acquire); }

int16_t LibResAlert(int16_t alertId) { return LibResAlertParam(alertId, nullptr, nullptr, nullptr, nullptr); }

int16_t LibResAlertParam(int16_t alertId, const char* parameter1, const char* parameter2, const char* parameter3,
                         const char* parameter4) {
  // The scope must outlive the alert call, since the alert is looked up in the active module.
  Inner::LibResModuleScope scope;
  return VXResAlertParam(alertId, parameter1, parameter2, parameter3, parameter4);
}

// Example: a 200 x 100 photo fitted into 50 x 50 has the scales 0.25 and 0.5. The smaller, 0.25,
// makes it 50 x 25, and y becomes (50 - 25) * 0.5 = 12.5.
RodEruziri::NativeImage GetUserPhoto(const RodEruziri::NativeImage& photo, int width, int height, bool useDefault,
                                     bool veil) {
  constexpr VX::ResourceId kPlaceholderPicture = 1001;
  constexpr VX::ResourceId kBadgePicture = 1002;
  constexpr uint8_t kVeilAlpha = 180;
  RodEruziri::NativeImage picture = photo;
  if (picture.IsEmpty() && useDefault) {
    picture =
        RodEruziri::NativeImage::FromResource(GetLibResModule(), kPlaceholderPicture, RodEruziri::ImageFormat::PNG);
  }
  // Reached with an empty picture when no default was asked for or the placeholder gave none. It
  // has to come before the scales, which divide by the picture's size.
  if (picture.IsEmpty()) return RodEruziri::NativeImage();
  const float scaleX = static_cast<float>(width) / static_cast<float>(picture.GetWidth());
  const float scaleY = static_cast<float>(height) / static_cast<float>(picture.GetHeight());
  const float scale = std::min(scaleX, scaleY);
  RodEruziri::ImagePlacement placement;
  placement.scaleX = scale;
  placement.scaleY = scale;
  // Only the direction with room to spare gets an offset. Equal scales take the other branch,
  // where the offset works out at about 0.
  if (scaleY > scaleX) {
    placement.y = (static_cast<float>(height) - scale * static_cast<float>(picture.GetHeight())) * 0.5f;
  } else {
    placement.x = (static_cast<float>(width) - scale * static_cast<float>(picture.GetWidth())) * 0.5f;
  }
  RodEruziri::NativeImage fitted = RodEruziri::NativeImage::Create(width, height);
  fitted.DrawImage(picture, placement);
  if (veil) {
    // The picture is centred, so its far edges mirror its near ones: with y = 12.5 and height 50
    // the bottom is 37.5. The veil thus leaves the margins transparent.
    const float right = static_cast<float>(width) - placement.x;
    const float bottom = static_cast<float>(height) - placement.y;
    fitted.FillRect(placement.x, placement.y, right, bottom, Gfx::Color(255, 255, 255, kVeilAlpha));
    const RodEruziri::NativeImage badge =
        RodEruziri::NativeImage::FromResource(GetLibResModule(), kBadgePicture, RodEruziri::ImageFormat::PNG);
    // A fresh placement is used so that the photo's scale does not carry over to the badge. A
    // badge larger than the photo's area would extend past its left or top edge.
    RodEruziri::ImagePlacement corner;
    corner.x = right - static_cast<float>(badge.GetWidth());
    corner.y = bottom - static_cast<float>(badge.GetHeight());
    fitted.DrawImage(badge, corner);
  }
  return fitted;
}

QN::UniString GetLibResIndString(int16_t listId, int16_t index) {
  Inner::LibResModuleScope scope;
  QN::UniString text;
  RSGetIndString(text, listId, index);
  return text;
}

QN::UniString ReplaceFirstPlaceholder(const QN::UniString& text, const QN::UniString& value) {
  const size_t at = text.FindFirst("^0");
  if (at == QN::UniString::npos) return text;
  // The 2 skips the two characters of "^0". With the value "A", "^0 of ^0" becomes "A of ^0". The
  // result is not searched again, so the value cannot be expanded itself.
  return text.GetSubstring(0, at) + value + text.GetSubstring(at + 2);
}

}  // namespace OVC

namespace OVC::Inner {

namespace {

// The leading decimal number of a text (after white space, with an optional sign); 0 when there is none
// or it does not fit.
int16_t LeadingNumber(const QN::UniString& text) {
  const std::string utf8 = text.ToUtf8();
  size_t start = utf8.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return 0;
  // std::from_chars accepts a minus sign but not a plus sign, so a plus is stepped over here.
  if (utf8[start] == '+') ++start;
  int16_t value = 0;
  // The result code is not needed: without digits or on overflow std::from_chars leaves value at
  // 0. "12px" gives 12, and "40000" gives 0 because it exceeds int16_t.
  std::from_chars(utf8.data() + start, utf8.data() + utf8.size(), value);
  return value;
}

// List fields count from 1 and the arrays from 0, so field f ends up at index f - 1; WriteRow
// reverses this shift. The item value is captured too, so that it stays with its row's texts and
// icons.
SortPredicatum::ListBoxItemStruct CaptureRow(const VX::ListBox& list, short row, short fields) {
  SortPredicatum::ListBoxItemStruct captured;
  for (short field = 1; field <= fields; ++field) {
    captured.texts.Push(list.GetTabItemText(row, field));
    captured.icons.Push(list.GetTabItemIcon(row, field));
  }
  captured.value = list.GetItemValue(row);
  return captured;
}

void WriteRow(VX::ListBox& list, short row, const SortPredicatum::ListBoxItemStruct& captured) {
  list.SetItemValue(row, captured.value);
  for (size_t i = 0; i < captured.texts.GetSize(); ++i) {
    const short field = static_cast<short>(i + 1);
    list.SetTabItemText(row, field, captured.texts[i]);
    list.SetTabItemIcon(row, field, captured.icons[i]);
  }
}

constexpr short kNoArrow = 0;
constexpr short kAscendingArrow = 1;
constexpr short kDescendingArrow = 2;

}  // namespace

LibResModuleScope::LibResModuleScope() : scope_(GetLibResModule()) { QN_CHECK_USER_INTERFACE_THREAD(); }

void SetLibResModule(const int64_t& module) { libResModule.store(module, std::memory_order_release); }

int16_t GetLibResIndNumber(int16_t listId, int16_t index) { return LeadingNumber(GetLibResIndString(listId, index)); }

uint32_t GetLibResIndFourCharCode(int16_t listId, int16_t index) {
  // The temporary QN::String lives until the end of the full expression, so the pointer from
  // ToCStr stays valid during the conversion.
  return RSSwapInt32ToHost(FTM::FourCharCode(QN::String(GetLibResIndString(listId, index)).ToCStr()));
}

void AdvanceListBoxBusyIcon(VX::ListBox& list) {
  constexpr VX::ResourceId kFirstBusyIcon = 31104;
  constexpr VX::ResourceId kLastBusyIcon = 31111;
  constexpr VX::ResourceId kStartIcon = 31112;
  const VX::ResourceId current = list.GetHeaderButtonIcon().GetResourceId();
  VX::ResourceId next = kStartIcon;
  // The upper bound is strict so that 31111 is left to the next test, which wraps it to 31104
  // instead of stepping on to 31112.
  if (current >= kFirstBusyIcon && current < kLastBusyIcon) next = current + 1;
  if (current == kLastBusyIcon || current == kStartIcon) next = kFirstBusyIcon;
  list.SetHeaderButtonIcon(VX::Icon(next, GetLibResModule()));
}

void SetListBoxHeaderSizeable(VX::ListBox& list, bool sizeable) {
  const short fields = list.GetTabFieldCount();
  for (short item = 1; item <= fields; ++item) list.SetHeaderItemSizeableFlag(item, sizeable);
}

void SetListBoxHeaderTexts(VX::ListBox& list, int16_t listId, int64_t module) {
  // The strings come from the caller's module, not necessarily the library's, so this scope is
  // given the module explicitly.
  RSModuleScope scope(module);
  const short fields = list.GetTabFieldCount();
  for (short item = 1; item <= fields; ++item) {
    QN::String text;
    RSGetIndString(text, listId, item);
    list.SetHeaderItemText(item, text);
  }
}

// Example with three fields: the widths 100, 50, 30 give 0 to 100, 100 to 150 and 150 to 180. With
// only 100 and 50, the third field begins at 150 and keeps the end it had.
void SetListBoxTabWidths(VX::ListBox& list, const QN::Array<int16_t>& widths) {
  const short fields = list.GetTabFieldCount();
  const bool placesLastEnd = widths.GetSize() == static_cast<size_t>(fields);
  // A negative field count would turn into a huge size in the cast, so it is raised to 0 first.
  std::vector<VXTabFieldData> records(static_cast<size_t>(std::max<short>(fields, 0)));
  short position = 0;
  for (short field = 1; field <= fields; ++field) {
    VXTabFieldData& record = records[static_cast<size_t>(field - 1)];
    // The current record is read first so that whatever is not overwritten below, including the
    // last field's end when it has no width, goes back unchanged.
    VXListGetTabFieldData(list, field, &record);
    record.begPos = position;
    if (field < fields || placesLastEnd) {
      position = static_cast<short>(position + widths[static_cast<size_t>(field - 1)]);
      record.endPos = position;
    }
  }
  VXListSetTabData(list, records.data(), fields);
}

std::optional<QN::Array<int16_t>> TabWidthsFromBlock(const std::vector<uint8_t>& block, short count) {
  // The sign is tested first, because a negative count would become a huge size in the cast. Bytes
  // beyond the first count widths are ignored.
  if (count < 0 || block.size() < static_cast<size_t>(count) * sizeof(int16_t)) return std::nullopt;
  QN::Array<int16_t> widths;
  int32_t total = 0;
  for (short field = 0; field < count; ++field) {
    int16_t width = 0;
    // Copied bytewise because the block's bytes need not be aligned for int16_t.
    std::memcpy(&width, block.data() + static_cast<size_t>(field) * sizeof(int16_t), sizeof(width));
    total += width;
    // Checking after each width keeps the 32-bit total from overflowing. The limit matches the
    // short positions in SetListBoxTabWidths: 20000 and 20000 are refused at the second width,
    // with a total of 40000.
    if (width < 0 || total > INT16_MAX) return std::nullopt;
    widths.Push(width);
  }
  return widths;
}

void LoadListBoxTabWidths(VX::ListBox& list, int16_t listId, int16_t first, int16_t last, int64_t module) {
  RSModuleScope scope(module);
  const short fields = list.GetTabFieldCount();
  QN::Array<int16_t> widths;
  // Starting with one zero per field makes the count equal to the field count, so
  // SetListBoxTabWidths also places the last field's end. With four fields and items 5 to 6,
  // fields 3 and 4 stay at width 0.
  for (short field = 1; field <= fields; ++field) widths.Push(0);
  for (short field = 1; field <= fields && first + field - 1 <= last; ++field) {
    widths[static_cast<size_t>(field - 1)] = GetLibResIndNumber(listId, static_cast<int16_t>(first + field - 1));
  }
  SetListBoxTabWidths(list, widths);
}

void LoadListBoxTabWidths(VX::ListBox& list, int16_t listId, int64_t module) {
  LoadListBoxTabWidths(list, listId, 1, list.GetTabFieldCount(), module);
}

void SortListBoxByColumn(VX::ListBox& list, uint16_t column, SortPredicatum* predicate) {
  const short header = static_cast<short>(column);
  // The selected row is remembered by its item value, since its row number may change. With
  // several rows selected, none is selected again.
  const bool keepSelection = list.GetSelectedCount() == 1;
  const int64_t selectedValue = keepSelection ? list.GetItemValue(list.GetSelectedItem(1)) : 0;
  list.DeselectAllItems();

  const short rows = list.GetItemCount();
  const short fields = list.GetTabFieldCount();
  std::vector<SortPredicatum::ListBoxItemStruct> captured;
  // All rows are captured before any is written, because writing in sorted order overwrites rows
  // whose content is still needed further down.
  for (short row = 1; row <= rows; ++row) captured.push_back(CaptureRow(list, row, fields));

  const short arrow = list.GetHeaderItemArrowType(header);
  const bool descending = arrow != kDescendingArrow;
  DefaultSortPredicatum byText(static_cast<int16_t>(column));
  SortPredicatum& order = predicate != nullptr ? *predicate : byText;
  // The direction must be set before sorting, as the comparison reads it from the predicate. A
  // caller's predicate keeps the flag afterwards.
  order.SetDescending(descending);
  // The lambda holds a reference because the abstract predicate cannot be copied into the
  // algorithm. Rows that compare equal keep their present order, in both directions.
  std::stable_sort(captured.begin(), captured.end(), [&order](const auto& a, const auto& b) { return order(a, b); });

  bool reselected = false;
  for (short row = 1; row <= rows; ++row) {
    const SortPredicatum::ListBoxItemStruct& entry = captured[static_cast<size_t>(row - 1)];
    WriteRow(list, row, entry);
    // Only the first row with the remembered value is selected, so duplicate values do not turn
    // one selected row into several.
    if (keepSelection && !reselected && entry.value == selectedValue) {
      list.SelectItem(row);
      reselected = true;
    }
  }

  // The arrows are cleared before the new one is set below; the other way round, the sorted column
  // would lose its arrow too.
  if (arrow == kNoArrow) {
    for (short item = 1; item <= list.GetHeaderItemCount(); ++item) list.SetHeaderItemArrowType(item, kNoArrow);
  }
  list.SetHeaderItemArrowType(header, descending ? kDescendingArrow : kAscendingArrow);
  list.Redraw();
}

QN::UniString GetFileExceptionPath(const Orvane::Server::ManagementTool::Core::FileException& exception) {
  QN::UniString path;
  if (!exception.GetLocation().IsEmpty()) exception.GetLocation().ToPath(path);
  return path;
}

}  // namespace OVC::Inner
