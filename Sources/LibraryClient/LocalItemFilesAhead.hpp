#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>

#include <IO/File.hpp>
#include <IO/Location.hpp>
#include <IO/OpenFolder.hpp>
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
// LibraryItemSource.hpp), looked up below the library folder without following a symbolic link, and opened.
struct LocalItemFile {
  enum class Kind {
    NoItemFile,    // the item names no file below the folder, or a version side file: passed over
    BehindALink,   // a symbolic link stands on the way to the file, its own name included
    Missing,       // nothing stands at its name, or a folder on the way is missing
    LookUpFailed,  // it cannot be looked up (access denied, a failing disk, a name too long): `status` tells why
    Found,         // something stands at its name: `local` was opened, `status` tells how that went
  };
  Kind kind = Kind::NoItemFile;
  IO::Location file;
  QN::UniString key;  // GetItemSourceKey(file); empty for NoItemFile
  // Found: the file, opened for reading without waiting (IO::File::ReadOnlyNoWait) when `status` is 0; its
  // open failed otherwise (IO::Error::InUse: another program holds it locked; IO::Error::WrongEntryType: no
  // regular file stands there).
  std::unique_ptr<IO::File> local;
  int32_t status = 0;
};

// Finds the local file of `item` in the library folder `root`, held open as `rootFolder`, and opens it.
LocalItemFile FindLocalItemFile(const Orvane::Client::LibraryPartInfo& item, const IO::Location& root,
                                const IO::OpenFolder& rootFolder);

// Finds the local files of a list of server items ahead of the comparison, on a thread of its own: while the
// comparison downloads one item, the thread looks up and opens the files of the next ones. Next gives them in
// the list's order, as FindLocalItemFile would have found each at its turn, but earlier: a file is opened at
// most kAhead items before its turn, and no more files than that are open at once.
//
// A failure (what FindLocalItemFile threw) reaches Next at its item's place, after the files found before it;
// the thread ends there. The destructor tells the thread to end and waits until it has: the files found and
// not taken are closed. When the system cannot make the thread, Next finds each file itself.
//
// REQUIRES: `items` and `rootFolder` outlive this object, `items` stays as it is, and nothing else uses
// `rootFolder` while it lives.
// Thread rules: one thread at a time. The object's own thread uses only `items`, `root` and `rootFolder`.
class LocalItemFilesAhead {
 public:
  static constexpr size_t kAhead = 32;

  LocalItemFilesAhead(const QN::PagedArray<Orvane::Client::LibraryPartInfo, 8>& items, const IO::Location& root,
                      const IO::OpenFolder& rootFolder);
  ~LocalItemFilesAhead();
  LocalItemFilesAhead(const LocalItemFilesAhead&) = delete;
  LocalItemFilesAhead& operator=(const LocalItemFilesAhead&) = delete;

  // The local file of the next item of the list; throws what finding it threw.
  // REQUIRES: called at most once for each item.
  LocalItemFile Next() QN_EXCLUDES(lock_);

 private:
  // One item's outcome: its file, or what finding it threw.
  struct Found {
    LocalItemFile file;
    std::exception_ptr failure;
  };
  using Items = QN::PagedArray<Orvane::Client::LibraryPartInfo, 8>;

  Found Find(const Orvane::Client::LibraryPartInfo& item) const;
  // The thread's loop: finds the items' files in turn until the list ends, a find fails, or it is told to stop.
  void FindOn() QN_EXCLUDES(lock_);
  // Waits, when kAhead files wait to be taken, until half of them are: the thread is then woken once for
  // several files rather than for each. False when the thread is to stop.
  bool WaitForRoom() QN_REQUIRES(lock_);
  size_t Waiting() const QN_REQUIRES(lock_) { return static_cast<size_t>(foundCount_ - takenCount_); }
  static LocalItemFile Taken(Found found);

  const Items& items_;
  const IO::Location root_;
  const IO::OpenFolder& rootFolder_;
  QN::Lock lock_;
  // Told when files are found for a waiting taker (several, or the last), files are taken for a waiting
  // thread, or the thread is to stop. The two never wait at once, so one notification wakes the one that waits.
  QN::Condition changed_{lock_};
  // The files found and not taken yet: item n goes into slot n % kAhead. Taken moves one out.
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
