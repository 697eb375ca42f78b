/*
 * Translates the enums of the resource format into names, and item kinds back again. Item kinds go
 * both ways through one table, so the two directions cannot disagree. Resource types and alert
 * kinds go through switches without a default, where a value with no case reaches the question
 * marks at the end.
 */
#include <VX/Resources.hpp>

#include <array>
#include <utility>

namespace VX {

namespace {

// The 28 must equal the number of rows: more rows do not compile, while fewer would leave entries
// with an empty name at the end, which a search could match.
constexpr std::array<std::pair<ItemKind, std::string_view>, 28> kItemKindNames = {{
    {ItemKind::Button, "button"},
    {ItemKind::IconButton, "iconbutton"},
    {ItemKind::LeftText, "lefttext"},
    {ItemKind::CenterText, "centertext"},
    {ItemKind::RightText, "righttext"},
    {ItemKind::Icon, "icon"},
    {ItemKind::TextEdit, "textedit"},
    {ItemKind::PasswordEdit, "passwordedit"},
    {ItemKind::PosIntEdit, "posintedit"},
    {ItemKind::MultiLineEdit, "multilineedit"},
    {ItemKind::PopUp, "popup"},
    {ItemKind::CheckBox, "checkbox"},
    {ItemKind::PushCheck, "pushcheck"},
    {ItemKind::RadioButton, "radio"},
    {ItemKind::Separator, "separator"},
    {ItemKind::GroupBox, "groupbox"},
    {ItemKind::SingleSelListBox, "listbox"},
    {ItemKind::MultiSelListBox, "multilistbox"},
    {ItemKind::SingleSelListView, "listview"},
    {ItemKind::MultiSelListView, "multilistview"},
    {ItemKind::Splitter, "splitter"},
    {ItemKind::UserItem, "useritem"},
    {ItemKind::UserControl, "usercontrol"},
    {ItemKind::DateControl, "date"},
    {ItemKind::TimeControl, "time"},
    {ItemKind::BarControl, "bar"},
    {ItemKind::TabControl, "tabcontrol"},
    {ItemKind::SimpleTab, "simpletab"},
}};

}  // namespace

// ResourceAccess uses these names as the source name in parse errors and in its log line.
std::string_view ResourceTypeName(ResourceType type) {
  switch (type) {
    case ResourceType::Dialog:
      return "QNDG";
    case ResourceType::Help:
      return "DLGH";
    case ResourceType::Alert:
      return "QALR";
    case ResourceType::StringList:
      return "STRS";
    case ResourceType::Icon:
      return "ICON";
    case ResourceType::Picture:
      return "DATA";
  }
  return "????";
}

// The view refers to a string literal, so it stays valid for the whole run.
std::string_view ItemKindName(ItemKind kind) {
  for (const auto& [k, name] : kItemKindNames) {
    if (k == kind) return name;
  }
  return "?";
}

// The match is exact and case-sensitive: popup is found, PopUp is not. The dialog reader turns an
// empty result into a syntax error.
std::optional<ItemKind> ItemKindFromName(std::string_view name) {
  for (const auto& [kind, n] : kItemKindNames) {
    if (n == name) return kind;
  }
  return std::nullopt;
}

// ReadHeader compares against the same four words after the alert id, so a change here needs the
// same change there.
std::string_view AlertKindName(AlertKind kind) {
  switch (kind) {
    case AlertKind::Error:
      return "error";
    case AlertKind::Warning:
      return "warning";
    case AlertKind::Note:
      return "note";
    case AlertKind::Information:
      return "info";
  }
  return "?";
}

}  // namespace VX
