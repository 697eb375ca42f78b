#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <QN/UniString.hpp>

// A resource kind: four characters packed with the first one in the most significant byte.
constexpr uint32_t RSMakeType(const char (&code)[5]) {
  return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
         uint32_t(uint8_t(code[3]));
}

inline constexpr uint32_t RSStringListType = RSMakeType("STRS");
inline constexpr uint32_t RSDialogType = RSMakeType("QNDG");
inline constexpr uint32_t RSDialogHelpType = RSMakeType("DLGH");
inline constexpr uint32_t RSAlertType = RSMakeType("QALR");
inline constexpr uint32_t RSDataType = RSMakeType("DATA");
inline constexpr uint32_t RSIconType = RSMakeType("ICON");

// What a resource module holds, handed to RSAddModule when the module is registered: its string lists (read
// with RSGetIndString) and every other resource as bytes under its kind and id (read with RSGetResource).
// The dialog library fills one from the files of a resources folder: the bytes are whatever that library
// reads back (a layout description, an alert's texts, a PNG picture).
//
// Thread rules: a value; the registered copy is never changed.
struct RSModuleDescription {
  QN::UniString name;
  std::map<int32_t, std::vector<QN::UniString>> stringLists;               // list id -> items, item 1 first
  std::map<std::pair<uint32_t, int32_t>, std::vector<uint8_t>> resources;  // (kind, id) -> bytes

  void AddStringList(int32_t id, std::vector<QN::UniString> items) { stringLists[id] = std::move(items); }
  void AddResource(uint32_t kind, int32_t id, std::vector<uint8_t> bytes) { resources[{kind, id}] = std::move(bytes); }
};
