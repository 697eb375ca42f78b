/*
 * Holds a tree of groups and the file types hanging from it, each in a map ordered by id. The
 * constructor sets up the two fixed groups and the common types; AddType and AddGroup extend them
 * with ids from one shared counter. Lookups by group go through IsInGroup, which climbs the parent
 * links, so a type also counts as a member of each group above its own.
 */
#include <FTM/FileTypeManager.hpp>

#include <IO/Errors.hpp>

namespace FTM {
namespace {

struct CommonType {
  const char* description;
  const char* extension;
  const char* firstCode;
  const char* secondCode;
  const char* mime;
  bool image;
};

constexpr CommonType kCommonTypes[] = {
    {"Velmo Server Link", "ovlink", "QNSM", "SSC ", "application/xml", false},
    {"Fendrel Orvane Travel Pack", "ovtravel", "QNFD", "TRAV", "application/octet-stream", false},
    {"XML Document", "xml", "QNXM", "TEXT", "application/xml", false},
    {"Text", "txt", "QNTX", "TEXT", "text/plain", false},
    {"PDF Document", "pdf", "QNPD", "PDF ", "application/pdf", false},
    {"PNG Image", "png", "QNIM", "PNGf", "image/png", true},
    {"JPEG Image", "jpg", "QNIM", "JPEG", "image/jpeg", true},
    {"JPEG Image", "jpeg", "QNIM", "JPEG", "image/jpeg", true},
    {"GIF Image", "gif", "QNIM", "GIFf", "image/gif", true},
    {"BMP Image", "bmp", "QNIM", "BMPf", "image/bmp", true},
    {"TIFF Image", "tif", "QNIM", "TIFF", "image/tiff", true},
    {"TIFF Image", "tiff", "QNIM", "TIFF", "image/tiff", true},
};

}  // namespace

FileTypeManager::FileTypeManager(const char* id) : id_(id) {
  // Both groups must exist before the loop below, because AddType refuses a type whose group is
  // not known. The root's parent stays UnknownType, which ends the climb in IsInGroup.
  groups_[RootGroup] = Group{};
  groups_[ImageGroup] = Group{u"image/*", RootGroup};
  for (const CommonType& common : kCommonTypes) {
    FileType type(common.description, common.extension, FourCharCode(common.firstCode),
                  FourCharCode(common.secondCode));
    type.AddMime(common.mime);
    AddType(type, common.image ? ImageGroup : RootGroup);
  }
}

TypeID FileTypeManager::AddType(const FileType& type, TypeID group) {
  if (!IsGroup(group)) return UnknownType;
  // Ids rise with each addition, so the order of the map is the order of adding. The twelve common
  // types take 100 to 111, and the next type or group gets 112.
  TypeID id = nextId_++;
  types_[id] = Entry{type, group};
  return id;
}

TypeID FileTypeManager::AddGroup(const QN::UniString& mime, TypeID parent) {
  if (!IsGroup(parent)) return UnknownType;
  TypeID id = nextId_++;
  groups_[id] = Group{mime, parent};
  return id;
}

TypeID FileTypeManager::FindGroup(const QN::UniString& mime) const {
  for (const auto& [id, group] : groups_) {
    if (group.mime == mime) return id;
  }
  return UnknownType;
}

std::vector<FileType> FileTypeManager::GetTypesIn(TypeID group) const {
  std::vector<FileType> types;
  for (const auto& [id, entry] : types_) {
    if (IsInGroup(entry.group, group)) types.push_back(entry.type);
  }
  return types;
}

bool FileTypeManager::IsInGroup(TypeID group, TypeID ancestor) const {
  // From ImageGroup the climb visits 2, then 1, then stops at 0. A group counts as being in
  // itself, and an unknown id matches only itself.
  for (TypeID current = group; current != UnknownType;) {
    if (current == ancestor) return true;
    auto found = groups_.find(current);
    current = found == groups_.end() ? UnknownType : found->second.parent;
  }
  return false;
}

TypeID FileTypeManager::Identify(const IO::Location& file, TypeID startGroup) const {
  IO::Name name;
  if (file.GetLastLocalName(name) != IO::Error::NoError) return UnknownType;
  QN::UniString extension = name.GetExtension();
  if (extension.IsEmpty()) return UnknownType;
  // Going from the highest id down lets a later type override a common one: a "png" added as 112
  // is met before the built-in 105, provided its group lies under startGroup.
  for (auto entry = types_.rbegin(); entry != types_.rend(); ++entry) {
    if (entry->second.type.GetExtension().IsEqual(extension, QN::CaseInsensitive) &&
        IsInGroup(entry->second.group, startGroup)) {
      return entry->first;
    }
  }
  return UnknownType;
}

int32_t FileTypeManager::GetType(TypeID id, FileType& type) const {
  auto found = types_.find(id);
  if (found == types_.end()) return IO::Error::NotFound;
  type = found->second.type;
  return IO::Error::NoError;
}

uint32_t FileTypeManager::GetGroupMime(TypeID group, char16_t* buffer, uint32_t capacity) const {
  auto found = groups_.find(group);
  if (found == groups_.end() || found->second.mime.IsEmpty()) return 0;
  const std::u16string& mime = found->second.mime.GetContent();
  if (buffer == nullptr || mime.size() + 1 > capacity) return 0;
  mime.copy(buffer, mime.size());
  buffer[mime.size()] = u'\0';
  return static_cast<uint32_t>(mime.size());
}

}  // namespace FTM
