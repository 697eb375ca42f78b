#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include <QN/UniString.hpp>
#include <VX/Geometry.hpp>

// The records of the dialog library's resource kinds, as the resource text format (ResourceParser) describes
// them and as panels, alerts and icons are built from them.

namespace VX {

// A four-character resource type code, first character in the most significant byte.
constexpr uint32_t FourCharCode(const char (&code)[5]) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}

enum class ResourceType : uint32_t {
  Dialog = FourCharCode("QNDG"),
  Help = FourCharCode("DLGH"),
  Alert = FourCharCode("QALR"),
  StringList = FourCharCode("STRS"),
  Icon = FourCharCode("ICON"),
  Picture = FourCharCode("DATA"),
};

// The four characters of a type code, e.g. "QNDG".
std::string_view ResourceTypeName(ResourceType type);

using ResourceId = int32_t;

enum class PanelKind { Modal, Modeless, Palette, TabPage };

enum class ItemKind {
  Button,
  IconButton,
  LeftText,
  CenterText,
  RightText,
  Icon,
  TextEdit,
  PasswordEdit,
  PosIntEdit,
  MultiLineEdit,
  PopUp,
  CheckBox,
  PushCheck,
  RadioButton,
  Separator,
  GroupBox,
  SingleSelListBox,
  MultiSelListBox,
  SingleSelListView,
  MultiSelListView,
  Splitter,
  UserItem,
  UserControl,
  DateControl,
  TimeControl,
  BarControl,
  TabControl,
  SimpleTab,
};

// The word that names a kind in resource texts ("button", "lefttext", ...).
std::string_view ItemKindName(ItemKind kind);
std::optional<ItemKind> ItemKindFromName(std::string_view name);

// One item of a dialog layout. Rectangles are in dialog units, which this stand-in takes as pixels.
struct ItemResource {
  short index = 0;
  ItemKind kind = ItemKind::Button;
  Rect rect;
  QN::UniString text;
  ResourceId icon = 0;                               // icon items and icon buttons
  uint32_t flags = 0;                                // item flags as the layout gives them
  std::optional<std::pair<int32_t, int32_t>> range;  // numeric edits and bar controls: minimum, maximum
  std::vector<QN::UniString> entries;                // pop-ups: the entries the layout gives, numbered from 1
  short group = 0;                                   // radio buttons: the group within which one is selected
  short controlType = 0;                             // user controls: the control's type number
  short fontStyle = 0;
  bool hidden = false;
  bool disabled = false;
};

struct DialogResource {
  ResourceId id = 0;
  PanelKind kind = PanelKind::Modal;
  std::optional<Point> position;
  int width = 0;
  int height = 0;
  short grow = 0;  // 0 fixed size, 1 horizontally, 2 vertically, 3 both
  QN::UniString title;
  std::vector<ItemResource> items;  // items[i].index == i + 1
};

struct HelpItemResource {
  short index = 0;
  QN::UniString anchor;
  QN::UniString tooltip;
};

// A dialog's help table: the dialog's help anchor and, per item, an anchor name and a tooltip.
struct HelpResource {
  ResourceId id = 0;
  QN::UniString anchor;
  std::vector<HelpItemResource> items;  // in index order, only the items that have an entry
};

enum class AlertKind : short { Error = -1, Warning = -2, Note = -3, Information = -4 };

std::string_view AlertKindName(AlertKind kind);

struct AlertResource {
  ResourceId id = 0;
  AlertKind kind = AlertKind::Warning;
  QN::UniString title;
  QN::UniString message;
  QN::UniString detail;
  std::array<QN::UniString, 3> buttons;  // empty text: no such button
};

// A string list; items[i] is item i + 1. Items the resource does not give read as empty texts.
struct StringListResource {
  ResourceId id = 0;
  std::vector<QN::UniString> items;
};

// An icon or a picture. The resources carry no image data of their own: a stand-in image of the stated size
// is drawn when one is needed.
struct ImageResource {
  ResourceId id = 0;
  int width = 0;
  int height = 0;
  QN::UniString description;
};

using ResourceData = std::variant<DialogResource, HelpResource, AlertResource, StringListResource, ImageResource>;

struct ParsedResource {
  ResourceType type = ResourceType::Dialog;
  ResourceId id = 0;
  int firstLine = 0;  // 1-based lines of the resource in its source text
  int lastLine = 0;
  ResourceData data;
};

}  // namespace VX
