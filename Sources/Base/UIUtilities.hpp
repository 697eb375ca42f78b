#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QN/Array.hpp>
#include <QN/UniString.hpp>
#include <RodEruziri/NativeImage.hpp>
#include <VX/ListBox.hpp>

#include "Base/FileException.hpp"
#include "Base/SortPredicatum.hpp"

// The small shared helpers of the library's interface: the library's own resources, read whatever module the
// host has made active (which is active again afterwards, also when the read throws), list boxes, and the
// texts of file failures, and the fitting of user photos.
//
// Thread rules: user-interface thread only. GetLibResModule and GetFileExceptionPath: any thread.

namespace OVC {

// The library's own resource module (0 until the library's entry point registered it).
int64_t GetLibResModule();

// Shows alert resource `alertId` of the library; returns the button pressed (1 for the first).
int16_t LibResAlert(int16_t alertId);
// The same, with up to four 8-bit texts (null: not given) for the alert's "%s" placeholders, in order.
int16_t LibResAlertParam(int16_t alertId, const char* parameter1, const char* parameter2, const char* parameter3,
                         const char* parameter4);
// Item `index` (1-based) of the library's string list `listId`; empty when there is no such item.
QN::UniString GetLibResIndString(int16_t listId, int16_t index);
// `text` with its first "^0" replaced by `value`; a "^0" inside `value` or later in `text` stays as it is.
QN::UniString ReplaceFirstPlaceholder(const QN::UniString& text, const QN::UniString& value);

// `photo` fitted into a new transparent picture of `width` x `height`: scaled by the smaller of the two
// scales that make it fill the width or the height, and centred along the other direction. An empty photo is
// replaced by the library's placeholder picture (DATA 1001) when `useDefault` is set; without it the result
// is empty. With `veil` the photo's area is covered with white at alpha 180 and the library's badge picture
// (DATA 1002) is put unscaled into that area's bottom-right corner, as for a user who is not online.
RodEruziri::NativeImage GetUserPhoto(const RodEruziri::NativeImage& photo, int width, int height, bool useDefault,
                                     bool veil);

}  // namespace OVC

namespace OVC::Inner {

// Keeps the id the library's resources were registered under. Only the entry point calls it.
void SetLibResModule(const int64_t& module);

// The string of GetLibResIndString read as a decimal number: as far as it reads as one, 0 when not at all.
int16_t GetLibResIndNumber(int16_t listId, int16_t index);
// The string of GetLibResIndString as a four-character code of a file type: packed first character first
// (FTM::FourCharCode), then read in host byte order as resources store numbers; 0 unless it has four characters.
uint32_t GetLibResIndFourCharCode(int16_t listId, int16_t index);

// Header items 1 to n (n: the list's tab field count) become sizeable or fixed.
void SetListBoxHeaderSizeable(VX::ListBox& list, bool sizeable);
// Header item i gets item i of string list `listId` of `module` (1 to n).
void SetListBoxHeaderTexts(VX::ListBox& list, int16_t listId, int64_t module);
// Lays the tab fields out side by side from their widths: field i begins where field i - 1 ended. With one
// width fewer than there are fields, the last field keeps its end. REQUIRES: at least n - 1 widths.
void SetListBoxTabWidths(VX::ListBox& list, const QN::Array<int16_t>& widths);
// The first `count` tab widths of a remembered block (16-bit, in the machine's byte order). None when the
// block is shorter, a width is negative or the widths add up beyond what a list can lay out: a damaged
// block, for which the caller keeps its default widths.
std::optional<QN::Array<int16_t>> TabWidthsFromBlock(const std::vector<uint8_t>& block, short count);
// The same with the widths read from items `first` to `last` of the library's string list `listId`; fields
// beyond them get width 0. The short form reads items 1 to n.
void LoadListBoxTabWidths(VX::ListBox& list, int16_t listId, int16_t first, int16_t last, int64_t module);
void LoadListBoxTabWidths(VX::ListBox& list, int16_t listId, int64_t module);
// Sorts the rows by `column`, with `predicate` or, when null, the column's text order without regard to
// case. The column's header arrow says the order: without an arrow or with arrow 1 descending (then arrow 2),
// with arrow 2 ascending (then arrow 1); a column sorted for the first time clears the other arrows. A row
// that was the only selected one is selected again; texts and icons move with their rows unchanged.
void SortListBoxByColumn(VX::ListBox& list, uint16_t column, SortPredicatum* predicate);
// Moves the busy animation in the list's header button one frame on, with the library's icons: from any
// other icon (the idle one, or none) to 31112, from 31112 to 31104, then 31104 to 31111 in a cycle.
void AdvanceListBoxBusyIcon(VX::ListBox& list);

// The path text of the file a file exception names; empty when it names none. Any thread.
QN::UniString GetFileExceptionPath(const Orvane::Server::ManagementTool::Core::FileException& exception);

}  // namespace OVC::Inner
