#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <IO/FileDescriptor.hpp>
#include <IO/Location.hpp>
#include <IO/Name.hpp>

namespace IO {

// Replaces a file as a whole, so that the file is always either its previous content or its new content,
// never a torn mix, whatever fails and whoever reads it meanwhile. Every writer of a settings or data file
// goes through it:
//  1. the new content is written to a temporary file in the target's folder (named ".ovc-tmp-...", which
//     folder enumerations pass over),
//  2. Commit() flushes it to the disk (fsync) and renames it over the target, then flushes the folder, which
//     makes the rename itself durable (or leaves that to the caller, Options::folderSync);
//  3. on any failure, or when the writer is destroyed or discarded without a commit, the temporary file is
//     removed and the target keeps its previous content.
// The new file takes the permission bits of the file it replaces (never a set-user-id, set-group-id or sticky
// bit), and its owner and group where the system allows it (an elevated process). A user who may not give a file
// to another owner still keeps its group when that is one of the user's groups; else the file becomes the user's,
// in the user's group, with the old bits (Commit does not fail for it). That holds for a file this user owns, or
// one in a folder of this user's or the administrator's that nobody else may write into (a server's
// configuration file its administrator gave to the server's account): a file of another user in a folder open to
// others may have been put there to decide who owns and who may read what this user writes, so it counts as no
// file. A new target gets the usual bits (0666 less the umask). With Options::ownerOnly the file is the writer's,
// readable and writable by its owner only (0600), whatever it replaces, for files that hold coded passwords. While it
// is written the temporary file is its owner's alone (0600): it takes its final bits, owner and group in Commit, once
// the whole content is in it, so that nobody else can open it while it fills.
//
// A symbolic link at the target's name is replaced itself, by the new file, and the file it pointed to is
// left as it was (Options::linkAtTarget, LinkAtTarget::Replace): a link planted at one of the names of a
// folder the library keeps never makes the user overwrite a file elsewhere. A link there is taken for no file
// at all: the new file gets the bits, owner and group of a new target. With LinkAtTarget::Follow the link
// stays a link and the file it points to (through every link) is the one replaced, for a user's own link at a
// settings file outside the library's folders. Links in the folders of the target's path are followed
// either way.
//
// A writer that dies between 1 and 2 leaves its temporary file behind. Before it writes, a writer removes
// the temporary files of its own user made for the same target name in the same folder by processes that no
// longer exist; temporary files of other targets, of other users and of live processes stay (so do those of
// names longer than the part of a name a temporary name keeps, which cannot be told apart).
//
// Thread rules: one thread at a time.
class AtomicFileWriter {
 public:
  // Who flushes the folder after the rename: Commit itself, or the caller, who replaces many files of one
  // folder and flushes it once with SyncFolder after the last commit, before it reports them written (the
  // folder of the file replaced: a target that is a link to another folder is the caller's to know).
  enum class FolderSync { AtCommit, ByCaller };
  // What becomes of a symbolic link at the target's name: replaced by the new file, or followed to the file it
  // points to, which is replaced while the link stays (see above).
  enum class LinkAtTarget { Replace, Follow };
  struct Options {
    bool ownerOnly = false;
    FolderSync folderSync = FolderSync::AtCommit;
    LinkAtTarget linkAtTarget = LinkAtTarget::Replace;
  };

  // REQUIRES: target.IsLocalPath(), with at least one local name; otherwise GetStatus() reports
  // IO::Error::IllegalLocation.
  explicit AtomicFileWriter(const Location& target, Options options);
  explicit AtomicFileWriter(const Location& target) : AtomicFileWriter(target, Options()) {}
  // Replaces the file `name` in the folder open as `folder`, which the writer keeps open: the temporary file is
  // made, and renamed over `name`, in that folder, whatever takes the place of the folder's path meanwhile.
  // REQUIRES: the folder is open, the name legal (IO::Name::IsLegal) and options.linkAtTarget is
  // LinkAtTarget::Replace; otherwise GetStatus() reports IO::Error::IllegalLocation.
  AtomicFileWriter(FileDescriptor folder, const Name& name, Options options);
  ~AtomicFileWriter() { Discard(); }
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // 0 while the replacement can still succeed; otherwise the first error met.
  int32_t GetStatus() const { return status_; }
  int32_t Write(const void* data, size_t size);
  // Makes the written content the target's. After a failed write, flush or rename nothing is replaced and
  // the first error is returned. A failed flush of the folder after the rename (FolderSync::AtCommit) is
  // returned too (IO::Error::IOFailure): the target then shows the new content, whole and on the disk, but a
  // crash may still bring back the previous one. The writer is finished afterwards either way.
  int32_t Commit();
  // Drops the written content; the target is left as it is.
  void Discard();

  // Replaces the target's content with `content` in one step.
  static int32_t ReplaceContent(const Location& target, std::string_view content, Options options);
  static int32_t ReplaceContent(const Location& target, std::string_view content) {
    return ReplaceContent(target, content, Options());
  }
  // Flushes the folder's entries to the disk, making the renames of the commits made in it durable: 0, or the
  // error of the open or the flush (IO::Error::IOFailure for the flush). A file system that cannot flush a
  // folder (EINVAL) keeps its renames as it can, and that is no failure.
  static int32_t SyncFolder(const Location& folder);

 private:
  // Names the target `prefix` + `name` relative to RelativeTo(), whose own name there is `folderName`, and makes the
  // temporary file.
  void Start(const std::string& prefix, const std::string& folderName, const std::string& name);
  // The folder the names are relative to: the one held open, or AT_FDCWD when the names are paths.
  int RelativeTo() const;
  int32_t CreateTemporary(const std::string& name);
  // Gives the temporary file its final permission bits, and the owner and group of the target it replaces.
  void TakeOverAttributes(int fd) const;
  void RemoveTemporary();

  // The folder held open (closed for a writer of a path).
  FileDescriptor folder_;
  // What precedes a name in the folder: the folder's path and "/", or nothing for a folder held open.
  std::string prefix_;
  std::string targetName_;
  std::string folderName_;
  std::string temporaryName_;
  bool ownerOnly_ = false;
  FolderSync folderSync_ = FolderSync::AtCommit;
  FileDescriptor temporary_;
  int32_t status_ = 0;
};

}  // namespace IO
