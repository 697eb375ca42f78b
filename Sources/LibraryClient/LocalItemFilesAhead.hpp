#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

#include <IO/File.hpp>
#include <IO/FileStamp.hpp>
#include <IO/Location.hpp>
#include <IO/OpenFolder.hpp>
#include <IO/RelativeLocation.hpp>
#include <Orvane/Client/LibraryRecords.hpp>
#include <QN/Array.hpp>
#include <QN/Condition.hpp>
#include <QN/Lock.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UniString.hpp>

namespace QN {
class Thread;
}

namespace OVC {

// A server item's local file as the comparison finds it: named by the item's properties (FindItemSource of
// LibraryItemSource.hpp), looked up from the library folder as it stands at its path without following a symbolic
// link (IO::OpenFolder::FindLink), and opened in the folder so reached (IO::OpenFolder::OpenFound).
struct LocalItemFile {
  enum class Kind {
    NoItemFile,    // the item names no file below the folder, or a version side file: passed over
    BehindALink,   // a symbolic link stands on the way to the file, its own name included
    Missing,       // nothing stands at its name, or a folder on the way is missing, also by a lookup of its own
                   // from the library folder's path
    LookUpFailed,  // it cannot be looked up (access denied, a failing disk, a name too long): `status` tells why
    Found,         // something stands at its name: `local` was opened, `status` tells how that went
  };
  Kind kind = Kind::NoItemFile;
  IO::Location file;
  QN::UniString key;           // GetItemSourceKey(file); empty for NoItemFile
  IO::RelativeLocation below;  // the file's names below the library folder; empty for NoItemFile
  // Found: the file, opened for reading without waiting (IO::File::ReadOnlyNoWait) when `status` is 0; its
  // open failed otherwise (IO::Error::InUse: another program holds it locked; IO::Error::WrongEntryType: no
  // regular file stands there; IO::Error::TooManyOpenFiles: the process has no descriptor left).
  std::unique_ptr<IO::File> local;
  int32_t status = 0;
};

// The one way from the library folder to an item's file, which the comparison and the upload both take: looks
// `found.below` up from the library folder `root` as it stands at its path (held open as `rootFolder`), following
// no link, and opens what stands there in the folder so reached (ReadOnlyNoWait); sets `found`'s kind, `local`
// and status. A file found missing is looked up once more from `root`'s path through folders opened for that
// lookup alone (the folders `rootFolder` holds may have been replaced since), and is missing only when it is
// missing there too. REQUIRES: `found.file` is `root` with `found.below` appended.
void ReachLocalItemFile(LocalItemFile& found, const IO::Location& root, const IO::OpenFolder& rootFolder);

// Finds the local file of `item` in the library folder `root`, held open as `rootFolder`, and opens it
// (ReachLocalItemFile): what the comparison finds at the item's turn.
LocalItemFile FindLocalItemFile(const Orvane::Client::LibraryPartInfo& item, const IO::Location& root,
                                const IO::OpenFolder& rootFolder);

// Finds the local files of a list of server items ahead of the comparison, on a thread of its own: while the
// comparison downloads one item, the thread looks up the files of the next ones (from a library folder it
// opens for itself) and opens the regular files among them, without their lock. Next gives them in the list's
// order, each as FindLocalItemFile finds it at its turn: there the file opened ahead is locked (without
// waiting) and its name looked up again from the library folder as it stands at its path (`rootFolder`,
// IO::OpenFolder::FindLink), without following a link; only when that name still leads to the file opened,
// unchanged since (the same stamp: device, inode, size and time), is it taken. Anything else (a file replaced,
// removed, changed or made since, a link or a FIFO put in its place, a file missing or not opened ahead) is
// found again at its turn. So the comparison concludes what it would have concluded one item after the other,
// and another program's lock on a file not reached yet is granted as if the comparison were not running.
//
// It holds no more files open than it can spare: at most kAhead, and no more than half of the descriptors the
// process could still open at the start beyond kKeptSpare (IO::CountSpareDescriptors). With fewer to spare
// it makes no thread; Next then finds each file itself, as it does when the system cannot make the thread.
// A file that the thread cannot open for want of descriptors is opened at its turn, and no more are opened
// ahead.
//
// A failure (what finding a file threw) reaches Next at its item's place, after the files found before it;
// the thread ends there. The destructor tells the thread to end and waits until it has: the files found and
// not taken are closed.
//
// REQUIRES: `items` and `rootFolder` outlive this object, `items` stays as it is, and `rootFolder` is used on
// the thread that calls Next only.
// Thread rules: one thread at a time. The object's own thread uses only `items`, `root` and a folder of its own.
class LocalItemFilesAhead {
 public:
  static constexpr size_t kAhead = 32;
  // Descriptors left to the process and to the comparison itself beside those of the files opened ahead (the
  // thread and the comparison each hold the folders on the way to their current file open, and a missing file is
  // looked up once more through folders of its own).
  static constexpr uint64_t kKeptSpare = 16;

  LocalItemFilesAhead(const QN::PagedArray<Orvane::Client::LibraryPartInfo, 8>& items, const IO::Location& root,
                      const IO::OpenFolder& rootFolder);
  ~LocalItemFilesAhead();
  LocalItemFilesAhead(const LocalItemFilesAhead&) = delete;
  LocalItemFilesAhead& operator=(const LocalItemFilesAhead&) = delete;

  // The local file of the next item of the list, as found at its turn; throws what finding it threw.
  // REQUIRES: called at most once for each item.
  LocalItemFile Next() QN_EXCLUDES(lock_);

 private:
  // One item's outcome ahead: its file, or what finding it threw.
  struct Found {
    LocalItemFile file;
    IO::FileStamp opened;  // the stamp of `file.local` when it was opened ahead
    std::exception_ptr failure;
  };
  using Items = QN::PagedArray<Orvane::Client::LibraryPartInfo, 8>;

  // The thread's loop: finds the items' files in turn until the list ends, a find fails, or it is told to stop.
  void FindOn() QN_EXCLUDES(lock_);
  // One item's file, looked up below `folder` (the thread's own) and opened without its lock when it is a
  // regular file and `openAhead` allows; `openAhead` is cleared when the process has no descriptor left.
  Found FindAhead(const Orvane::Client::LibraryPartInfo& item, const IO::OpenFolder& folder, bool& openAhead) const;
  // What the item found ahead is at its turn (class comment).
  LocalItemFile AtItsTurn(Found found) const;
  // Whether the file opened ahead is still the one its name leads to, unchanged: its lock is taken first, so
  // that no delete takes the file away after the lookup. `file.status` then tells how the lock went.
  bool StillTheFileOpened(LocalItemFile& file, const IO::FileStamp& opened) const;
  // Waits, when the room ahead is full, until half of it is free: the thread is then woken once for several
  // files rather than for each. False when the thread is to stop.
  bool WaitForRoom() QN_REQUIRES(lock_);
  size_t Waiting() const QN_REQUIRES(lock_) { return static_cast<size_t>(foundCount_ - takenCount_); }

  const Items& items_;
  const IO::Location root_;
  const IO::OpenFolder& rootFolder_;
  // How many items the thread may run ahead, so how many files it may hold open: 0 without a thread.
  const size_t room_;
  QN::Lock lock_;
  // Told when files are found for a waiting taker (several, or the last), files are taken for a waiting
  // thread, or the thread is to stop. The two never wait at once, so one notification wakes the one that waits.
  QN::Condition changed_{lock_};
  // The files found and not taken yet: item n goes into slot n % kAhead. Next moves one out.
  std::array<Found, kAhead> found_ QN_GUARDED_BY(lock_);
  // How many items the thread has found, and how many Next has taken.
  uint64_t foundCount_ QN_GUARDED_BY(lock_) = 0;
  uint64_t takenCount_ QN_GUARDED_BY(lock_) = 0;
  bool stop_ QN_GUARDED_BY(lock_) = false;
  // Whether the taker waits for a file, or the thread for room: only a waiting side is notified.
  bool takerWaits_ QN_GUARDED_BY(lock_) = false;
  bool threadWaits_ QN_GUARDED_BY(lock_) = false;
  // Without a thread: the item Next finds next.
  size_t next_ = 0;
  std::unique_ptr<QN::Thread> thread_;
};

}  // namespace OVC
