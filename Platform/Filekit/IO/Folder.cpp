/*
 * Lists a folder and builds its other operations on that listing or on the global fileSystem. The
 * constructor checks the folder once, creating it if asked, and keeps the result in status_; when
 * that is an error, the operations fail without touching the disk. Enumerate reads and sorts all
 * entries before the first visit, and counting and measuring are visitors passed to it. Unused
 * names come from one numbering routine, whose callback either tests a candidate or tries to
 * create it.
 */
#include <IO/Folder.hpp>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include <IO/Errors.hpp>
#include <IO/FileSystem.hpp>

namespace IO {
namespace {

constexpr std::string_view kTemporaryPrefix = ".ovc-tmp-";

struct RawEntry {
  Name name;
  Folder::Kind kind = Folder::Kind::RegularFile;
  bool exactName = true;
};

// Whether `name` has the form of an IO::AtomicFileWriter's temporary file, ".ovc-tmp-<pid>-<n>-<target>": a
// name that only begins like one is a user's file.
bool IsWritersTemporary(std::string_view name) {
  if (!name.starts_with(kTemporaryPrefix)) return false;
  name.remove_prefix(kTemporaryPrefix.size());
  // One round each for the pid and the counter: ".ovc-tmp-812-3-notes.txt" loses "812-" and then
  // "3-", leaving "notes.txt". ".ovc-tmp-812-notes.txt" fails in the second round, where no digit
  // leads, and so is listed as a user's file.
  for (int number = 0; number < 2; ++number) {
    const size_t digits = name.find_first_not_of("0123456789");
    if (digits == 0 || digits == std::string_view::npos || name[digits] != '-') return false;
    name.remove_prefix(digits + 1);
  }
  return !name.empty();
}

Folder::Kind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return Folder::Kind::RegularFile;
  if (S_ISDIR(mode)) return Folder::Kind::Folder;
  return S_ISLNK(mode) ? Folder::Kind::Link : Folder::Kind::Other;
}

RawEntry MakeEntry(std::string_view raw, Folder::Kind kind) {
  const QN::UniString text(raw);
  // exactName is false when the bytes on disk do not survive the conversion to text and back; the
  // name held then does not spell the entry as the system knows it.
  return {Name(text), kind, text.ToUtf8() == raw};
}

int32_t CheckFolder(const Location& location, Folder::OnNotFound onNotFound) {
  if (!location.IsLocalPath()) return Error::IllegalLocation;
  FileSystem::EntryType type = FileSystem::FileEntry;
  int32_t status = fileSystem.GetType(location, &type);
  // Only a missing entry is answered by creating one; a file in its place or a folder that cannot
  // be reached stays an error.
  if (status == Error::NotFound && onNotFound != Folder::FailIfMissing) {
    return fileSystem.CreateFolderTree(
        location, onNotFound == Folder::CreateOwnerOnlyIfMissing ? EntryAccess::OwnerOnly : EntryAccess::Usual);
  }
  if (status != Error::NoError) return status;
  return type == FileSystem::FolderEntry ? Error::NoError : Error::WrongEntryType;
}

// The entries of a folder, sorted by name; links resolved or not as asked.
int32_t ReadEntries(const Location& folder, Folder::LinkProcessing links, std::vector<RawEntry>& entries) {
  std::string path = folder.ToNativePath();
  std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(path.c_str()), ::closedir);
  if (directory == nullptr) return Error::FromErrno(errno);
  while (true) {
    // readdir returns null both at the end and on failure and sets errno only on failure. Without
    // this reset, an error left by a stat further down would make a complete listing look failed.
    errno = 0;
    dirent* item = ::readdir(directory.get());
    if (item == nullptr) break;
    std::string_view raw = item->d_name;
    if (raw == "." || raw == ".." || IsWritersTemporary(raw)) continue;
    // The entry's own type, where the folder tells it, spares a call of the system per entry: a listing of
    // thousands of folders is mostly these calls.
    if (item->d_type == DT_DIR || item->d_type == DT_REG) {
      entries.push_back(MakeEntry(raw, item->d_type == DT_DIR ? Folder::Kind::Folder : Folder::Kind::RegularFile));
      continue;
    }
    // Links come here, as do entries whose type the file system does not tell (DT_UNKNOWN).
    std::string child = (path == "/" ? path : path + "/") + std::string(raw);
    struct stat info {};
    int result = links == Folder::FollowLinks ? ::stat(child.c_str(), &info) : ::lstat(child.c_str(), &info);
    if (result != 0) continue;  // vanished meanwhile, or a broken link
    entries.push_back(MakeEntry(raw, KindOf(info.st_mode)));
  }
  if (errno != 0) return Error::FromErrno(errno);
  // readdir promises no order; sorting makes visits repeatable.
  std::sort(entries.begin(), entries.end(), [](const RawEntry& a, const RawEntry& b) {
    return a.name.GetText().GetContent() < b.name.GetText().GetContent();
  });
  return Error::NoError;
}

// Offers `base`, "base 2", "base 3", ... (the number placed before the extension: "notes 2.txt") to `take`
// until it takes one (IO::Error::NoError) or fails otherwise than with IO::Error::AlreadyExists.
int32_t TakeVariant(const Name& base, const std::function<int32_t(const Name& candidate)>& take) {
  if (!base.IsLegal()) return Error::IllegalName;
  QN::UniString extension = base.GetExtension();
  QN::UniString stem = base.GetText();
  // The extra 1 is the dot: "notes.txt" has 9 characters, less 3 and 1 leaves "notes", from which
  // the second round makes "notes 2.txt".
  if (!extension.IsEmpty()) stem = stem.GetSubstring(0, stem.GetLength() - extension.GetLength() - 1);
  // Number 1 is the base name unchanged. The limit ends the search after 99999 candidates, with
  // AlreadyExists as the result.
  for (uint32_t number = 1; number < 100000; ++number) {
    Name candidate = base;
    if (number > 1) {
      QN::UniString text = stem + QN::UniString::Printf(" %u", number);
      if (!extension.IsEmpty()) text += QN::UniString(u".") + extension;
      candidate = Name(text);
    }
    int32_t status = take(candidate);
    if (status != Error::AlreadyExists) return status;
  }
  return Error::AlreadyExists;
}

}  // namespace

Folder::Folder(const Location& location, OnNotFound onNotFound)
    : location_(location), status_(CheckFolder(location, onNotFound)) {}

int32_t Folder::Enumerate(const Visitor& visitor, LinkProcessing links, uint32_t kinds) const {
  if (status_ != Error::NoError) return status_;
  // The whole listing is taken before the first visit, so a visitor may delete or add entries
  // without disturbing it, as DeleteTree does. It also means that no directory handle stays open
  // while a visitor recurses into inner folders.
  std::vector<RawEntry> entries;
  int32_t status = ReadEntries(location_, links, entries);
  if (status != Error::NoError) return status;
  for (const RawEntry& raw : entries) {
    const bool isFolder = raw.kind == Kind::Folder;
    // Whatever is not a folder belongs to Files, including a link listed with KeepLinks. With
    // FollowLinks a link to a folder counts among Folders.
    if ((kinds & (isFolder ? Folders : Files)) == 0) continue;
    Entry entry{raw.name, location_, isFolder, raw.kind, raw.exactName};
    if (entry.location.AppendLocalName(raw.name) != Error::NoError) continue;  // not a name we can address
    if (!visitor(entry)) return Error::Cancelled;
  }
  return Error::NoError;
}

int32_t Folder::Contains(const Name& name, bool& contains) const {
  contains = false;
  if (status_ != Error::NoError) return status_;
  Location child = location_;
  int32_t status = child.AppendLocalName(name);
  if (status != Error::NoError) return status;
  status = fileSystem.GetType(child);
  // Missing is an answer here, not a failure. After any other error `contains` is false as well,
  // so a caller must look at the status first.
  if (status == Error::NotFound) return Error::NoError;
  contains = status == Error::NoError;
  return status;
}

int32_t Folder::GetEntryCounts(uint32_t& files, uint32_t& folders) const {
  files = 0;
  folders = 0;
  return Enumerate([&](const Entry& entry) {
    ++(entry.isFolder ? folders : files);
    return true;
  });
}

int32_t Folder::GetDataSize(uint64_t& bytes) const {
  bytes = 0;
  int32_t failure = Error::NoError;
  int32_t status = Enumerate(
      [&](const Entry& entry) {
        // KeepLinks counts a link with its own size and never enters it, so a link to a folder
        // further up cannot make this recurse without end. After a failure `bytes` holds what was
        // added until then.
        if (entry.isFolder) {
          uint64_t inner = 0;
          failure = Folder(entry.location).GetDataSize(inner);
          bytes += inner;
          return failure == Error::NoError;
        }
        struct stat info {};
        if (::lstat(entry.location.ToNativePath().c_str(), &info) == 0) bytes += static_cast<uint64_t>(info.st_size);
        return true;
      },
      KeepLinks);
  return failure != Error::NoError ? failure : status;
}

int32_t Folder::GetUnusedName(const Name& base, Name& unused) const {
  return TakeVariant(base, [&](const Name& candidate) {
    bool taken = false;
    int32_t status = Contains(candidate, taken);
    if (status != Error::NoError) return status;
    // Makes TakeVariant go on to the next number, while any other error ends the search. Nothing
    // is reserved: the name is free only at the moment of the test.
    if (taken) return Error::AlreadyExists;
    unused = candidate;
    return Error::NoError;
  });
}

int32_t Folder::CreateUnusedFolder(const Name& base, Location& created, EntryAccess access) const {
  if (status_ != Error::NoError) return status_;
  return TakeVariant(base, [&](const Name& candidate) {
    Location child = location_;
    int32_t status = child.AppendLocalName(candidate);
    // Here the creation is itself the test. A caller that loses the race for "New" gets
    // AlreadyExists and tries "New 2", so two callers never share a folder.
    if (status == Error::NoError) status = fileSystem.CreateFolder(child, access);
    if (status == Error::NoError) created = child;
    return status;
  });
}

int32_t Folder::Delete(const Name& name, DataSafety safety, AccessDeniedTreatment treatment) const {
  if (status_ != Error::NoError) return status_;
  Location child = location_;
  int32_t status = child.AppendLocalName(name);
  if (status != Error::NoError) return status;
  return fileSystem.Delete(child, safety, treatment);
}

}  // namespace IO
