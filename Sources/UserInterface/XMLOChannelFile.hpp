#pragma once

#include <IO/Location.hpp>
#include <QN/XMLOChannel.hpp>

namespace OVC::Inner {

// Who may read a settings file the library writes: OwnerOnly for files that hold coded passwords.
enum class FileAccess { Default, OwnerOnly };

// Owns the XML output channel of one settings file. Create() makes sure the file can be created (alert 32005
// "File Creating Error" with the file's path when it cannot), then makes the channel: up to 10 attempts,
// 100 ms apart. The channel replaces the file as a whole when its document ends; disposing of it earlier
// (the owner's destructor) leaves the previous file whole.
//
// Thread rules: one thread at a time. Create blocks that thread for at most about one second; an interruption
// of the thread ends the attempts. The alert REQUIRES the user-interface thread (debug builds abort on other
// threads).
class XMLOChannelFile {
 public:
  explicit XMLOChannelFile(const IO::Location& file, FileAccess access = FileAccess::Default)
      : file_(file), access_(access) {}
  ~XMLOChannelFile();
  XMLOChannelFile(const XMLOChannelFile&) = delete;
  XMLOChannelFile& operator=(const XMLOChannelFile&) = delete;

  // The channel, pretty-printed with one tab per level, or null: the file cannot be created (after the
  // alert), no channel after 10 attempts, or the thread was interrupted while waiting. A second call returns
  // the channel the first one made.
  QN::XMLOChannel* Create();
  // The first step of Create on its own: makes sure the file exists (an empty one when it was missing);
  // false, after alert 32005, when it cannot be created. Create does not repeat it once it succeeded, so a
  // caller that holds a lock other processes wait for calls it before taking the lock: no alert is then
  // shown while they wait.
  bool EnsureFileExists();

 private:
  IO::Location file_;
  FileAccess access_;
  bool fileExists_ = false;
  QN::XMLOChannel* channel_ = nullptr;
};

}  // namespace OVC::Inner
