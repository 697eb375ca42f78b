#include "LibraryClient/LibraryItemLocation.hpp"

#include <IO/Errors.hpp>
#include <IO/FileSystem.hpp>
#include <IO/OpenFolder.hpp>
#include <IO/RelativeLocation.hpp>

#include <utility>

namespace OVC {

namespace {

bool IsDriveName(const QN::UniString& name) {
  if (name.GetLength() != 2 || name[1] != u':') return false;
  const char16_t letter = name[0];
  return (letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z');
}

// `relative` without its last name: the folders that hold its entry.
IO::RelativeLocation FoldersOf(const IO::RelativeLocation& relative) {
  IO::RelativeLocation folders;
  for (uint32_t index = 0; index + 1 < relative.GetLength(); ++index) folders.Append(relative.GetName(index));
  return folders;
}

}  // namespace

bool IsVersionSideFile(const IO::Name& name) { return name.GetExtension() == "version"; }

int32_t GetLibraryItemLocation(const IO::Location& root, const Orvane::Client::OrvaneLibraryItemId& item,
                               IO::Location& target) {
  IO::RelativeLocation relative;
  return GetLibraryItemRelativeLocation(root, item, target, relative);
}

int32_t GetLibraryItemRelativeLocation(const IO::Location& root, const Orvane::Client::OrvaneLibraryItemId& item,
                                       IO::Location& target, IO::RelativeLocation& relative) {
  IO::RelativeLocation named;
  int32_t status = item.GetIdRelLocation(named);
  if (status != IO::Error::NoError) return status;
  if (IsDriveName(named.GetName(0).GetText())) return IO::Error::IllegalName;
  if (IsVersionSideFile(named.GetName(named.GetLength() - 1))) return IO::Error::IllegalName;
  IO::Location found = root;
  status = found.Append(named);
  IO::RelativeLocation below;
  if (status == IO::Error::NoError) status = found.GetDifference(root, below);
  if (status != IO::Error::NoError) return status;
  target = found;
  relative = below;
  return IO::Error::NoError;
}

int32_t MakeLibraryItemFolders(const IO::Location& root, const Orvane::Client::OrvaneLibraryItemId& item,
                               IO::FileDescriptor& folder, IO::Name& name) {
  IO::Location target;
  IO::RelativeLocation relative;
  int32_t status = GetLibraryItemRelativeLocation(root, item, target, relative);
  // The library folder itself is made as any folder, and is whatever its path leads to; no other user may
  // write into the folders made.
  if (status == IO::Error::NoError) status = IO::fileSystem.CreateFolderTree(root, IO::EntryAccess::OwnerWrites);
  IO::FileDescriptor reached;
  if (status == IO::Error::NoError) status = IO::OpenFolder(root).CreateFolders(FoldersOf(relative), reached);
  if (status != IO::Error::NoError) return status;
  folder = std::move(reached);
  name = relative.GetName(relative.GetLength() - 1);
  return IO::Error::NoError;
}

QN::UniString GetItemFileKey(const Orvane::Client::OrvaneLibraryItemId& item) {
  IO::RelativeLocation relative;
  return item.GetIdRelLocation(relative) == IO::Error::NoError ? relative.ToText() : item.GetText();
}

}  // namespace OVC
