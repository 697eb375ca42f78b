#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <FTM/FileType.hpp>
#include <IO/Location.hpp>
#include <QN/UniString.hpp>

namespace FTM {

// Knows file types by extension. Every manager starts with the common types (the library's own server link
// and travel pack files, XML, text, PDF and the usual image types, the latter in the group "Images" with
// the MIME text "image/*"); AddType adds more to one manager.
//
// Thread rules: one thread at a time.
class FileTypeManager {
 public:
  // The group of the common image types.
  static constexpr TypeID ImageGroup = 2;

  explicit FileTypeManager(const char* id);

  const QN::UniString& GetId() const { return id_; }

  // Adds a type to a group and returns its id (UnknownType when the group is not one of this manager's).
  TypeID AddType(const FileType& type, TypeID group = RootGroup);
  // Adds a group with a MIME text below `parent` and returns its id (UnknownType when `parent` is no group).
  TypeID AddGroup(const QN::UniString& mime, TypeID parent = RootGroup);
  // The first group whose MIME text is `mime`, UnknownType when none is.
  TypeID FindGroup(const QN::UniString& mime) const;
  // The types in `group` and the groups below it, in the order they were added.
  std::vector<FileType> GetTypesIn(TypeID group) const;
  // The type of a file by its extension (without regard to case), searched in `startGroup` and the groups
  // below it; the types added last win. UnknownType when none matches.
  TypeID Identify(const IO::Location& file, TypeID startGroup = RootGroup) const;
  bool IsGroup(TypeID id) const { return groups_.count(id) != 0; }
  // 0 and the type, or IO::Error::NotFound.
  int32_t GetType(TypeID id, FileType& type) const;
  // Copies the group's MIME text, zero-terminated, into the buffer and returns its length; 0 when the id is
  // not a group, the group has no MIME text or the buffer is too small.
  uint32_t GetGroupMime(TypeID group, char16_t* buffer, uint32_t capacity) const;

 private:
  struct Group {
    QN::UniString mime;
    TypeID parent = UnknownType;
  };
  struct Entry {
    FileType type;
    TypeID group = RootGroup;
  };

  bool IsInGroup(TypeID group, TypeID ancestor) const;

  QN::UniString id_;
  std::map<TypeID, Group> groups_;
  std::map<TypeID, Entry> types_;
  TypeID nextId_ = 100;
};

}  // namespace FTM
