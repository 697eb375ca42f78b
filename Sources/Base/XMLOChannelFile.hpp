#pragma once

#include <sys/types.h>

#include <optional>
#include <utility>

#include <IO/Location.hpp>
#include <QN/UniString.hpp>
#include <QN/XMLOChannel.hpp>

namespace OVC::Inner {

// One tab: the indentation of the XML files the library writes. A load-time object of the library (built and
// destroyed in the one load order of LibraryLoad.cpp); exists while the library is loaded.
extern const QN::UniString& xmlFileIndentation;

// Who may read a settings file the library writes: OwnerOnly, its owner alone (0600 whatever the umask), for
// the files in the folders the library keeps for one user.
enum class FileAccess { Default, OwnerOnly };

// Owns the XML output channel of one settings file. Create() makes sure the file can be created (when it
// cannot: alert 32005 "File Creating Error" with the file's path on the user-interface thread, the same text
// as a log line on any other thread), then makes the channel: up to 10 attempts, 100 ms apart. The channel
// replaces the file as a whole when its document ends; disposing of it earlier (the owner's destructor) leaves
// the previous file whole. An empty file that the owner made itself and that no document replaced (no channel
// came, or the document did not end) is removed again by the destructor, so that a failed first write leaves
// nothing behind: only when the path still names that same empty file (its device and inode as made), so a
// file that existed before, or that another writer put in its place, is never touched.
//
// Another process may replace the file between that look and the removal: an owner that writes under an
// inter-process lock declares the lock before this object, so that the destructor runs while it is held, and
// takes it through TakeLock, so that nothing is removed when it could not be taken.
//
// Thread rules: one thread at a time. Create blocks that thread for at most about one second; an interruption
// of the thread ends the attempts. Only on the user-interface thread does it show an alert.
class XMLOChannelFile {
 public:
  explicit XMLOChannelFile(const IO::Location& file, FileAccess access = FileAccess::Default)
      : file_(file), access_(access) {}
  ~XMLOChannelFile();
  XMLOChannelFile(const XMLOChannelFile&) = delete;
  XMLOChannelFile& operator=(const XMLOChannelFile&) = delete;

  // The channel, pretty-printed with one tab per level, or null: the file cannot be created (after the
  // alert or the log line), no channel after 10 attempts, or the thread was interrupted while waiting. A
  // second call returns the channel the first one made.
  QN::XMLOChannel* Create();
  // The first step of Create on its own: makes sure the file exists (an empty one when it was missing);
  // false, after alert 32005 (on other threads a log line), when it cannot be created. Create does not repeat it once
  // it succeeded, so a caller that holds a lock other processes wait for calls it before taking the lock: no alert is
  // then shown while they wait.
  bool EnsureFileExists();
  // Takes the owner's inter-process lock with `acquire` (returns whether it was taken) and returns its result.
  // When the lock is not taken, also when `acquire` throws, the destructor removes nothing: without the lock
  // another writer may be putting its file in place.
  template <typename Acquire>
  bool TakeLock(Acquire acquire) {
    const std::optional<Identity> created = std::exchange(created_, std::nullopt);
    if (!acquire()) return false;
    created_ = created;
    return true;
  }

 private:
  // The device and inode of the empty file EnsureFileExists made.
  struct Identity {
    dev_t device;
    ino_t inode;
  };

  // Alerts on the user-interface thread, logs on any other.
  void ReportCreatingError() const;
  // Remembers which file was just made; nothing when the path names no file any more.
  void RememberCreatedFile();
  // Removes the file made here when the path still names it and it is still empty.
  void RemoveUnwrittenFile() const;

  IO::Location file_;
  FileAccess access_;
  bool fileExists_ = false;
  std::optional<Identity> created_;  // EnsureFileExists made the empty file
  QN::XMLOChannel* channel_ = nullptr;
};

}  // namespace OVC::Inner
