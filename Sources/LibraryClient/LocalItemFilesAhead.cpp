#include "LibraryClient/LocalItemFilesAhead.hpp"

#include <algorithm>
#include <utility>

#include <IO/Errors.hpp>
#include <IO/Name.hpp>
#include <IO/SpareDescriptors.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/Synchronized.hpp>
#include <QN/Thread.hpp>

#include "LibraryClient/LibraryItemLocation.hpp"
#include "LibraryClient/LibraryItemSource.hpp"

namespace OVC {

namespace {

using Orvane::Client::LibraryPartInfo;
using Kind = LocalItemFile::Kind;

// The file that `item` names below `root`, not looked up yet; false when it names none that the comparison
// reads. The server names the file: one outside the local folder, or a side file of the folder's own, is never
// read, so never uploaded.
bool Locate(const LibraryPartInfo& item, const IO::Location& root, LocalItemFile& found) {
  IO::Name name;
  return FindItemSource(item.properties, found.file, found.key) && found.file.IsLocalPath() &&
         found.file.GetDifference(root, found.below) == IO::Error::NoError && !found.below.IsEmpty() &&
         found.file.GetLastLocalName(name) == IO::Error::NoError && !IsVersionSideFile(name);
}

// Looks the located file up below `folder` without following a symbolic link and sets its kind; `entry`
// (when given) receives what stands there when it is Found.
void LookUp(LocalItemFile& found, const IO::OpenFolder& folder, IO::OpenFolder::FoundEntry* entry = nullptr) {
  bool link = false;
  found.status = folder.FindLink(found.below, link, entry);
  if (link) {
    found.kind = Kind::BehindALink;
  } else if (found.status == IO::Error::NotFound) {
    found.kind = Kind::Missing;
  } else if (found.status != IO::Error::NoError) {
    found.kind = Kind::LookUpFailed;
  } else {
    found.kind = Kind::Found;
  }
}

// Looks the located file up below `folder` and opens what stands there, as the comparison reads it: in the folder
// the lookup reached, so that what was looked up is what is read.
void LookUpAndOpen(LocalItemFile& found, const IO::OpenFolder& folder) {
  found.local.reset();
  LookUp(found, folder);
  if (found.kind != Kind::Found) return;
  // Just looked up: whatever stands there now (a folder, a FIFO, or nothing any more) the open tells.
  found.local = std::make_unique<IO::File>(found.file, IO::File::CheckAtOpen);
  found.status = folder.OpenFound(found.below, *found.local, IO::File::ReadOnlyNoWait);
}

// How many items the thread may run ahead: kAhead, or half of what the process can spare beyond kKeptSpare.
size_t RoomAhead() {
  const uint64_t spare = IO::CountSpareDescriptors();
  if (spare <= LocalItemFilesAhead::kKeptSpare) return 0;
  return static_cast<size_t>(
      std::min<uint64_t>(LocalItemFilesAhead::kAhead, (spare - LocalItemFilesAhead::kKeptSpare) / 2));
}

}  // namespace

void ReachLocalItemFile(LocalItemFile& found, const IO::Location& root, const IO::OpenFolder& rootFolder) {
  LookUpAndOpen(found, rootFolder);
  // A deletion goes to the server and every client: the lookup went through folders held since earlier items, so
  // a missing file is looked up once more from the library folder's path, through folders opened for it alone.
  if (found.kind == Kind::Missing) LookUpAndOpen(found, IO::OpenFolder(root));
}

LocalItemFile FindLocalItemFile(const LibraryPartInfo& item, const IO::Location& root,
                                const IO::OpenFolder& rootFolder) {
  LocalItemFile found;
  if (!Locate(item, root, found)) return {};
  ReachLocalItemFile(found, root, rootFolder);
  return found;
}

LocalItemFilesAhead::LocalItemFilesAhead(const Items& items, const IO::Location& root, const IO::OpenFolder& rootFolder)
    : items_(items), root_(root), rootFolder_(rootFolder), room_(RoomAhead()) {
  if (room_ == 0) return;  // Next finds each file itself
  thread_ = std::make_unique<QN::Thread>(QN::RunnableTask::FromFunction([this] { FindOn(); }),
                                         QN::UniString(u"LocalItemFiles"));
  try {
    thread_->Start();
  } catch (const QN::ThreadStartException&) {
    thread_.reset();
  }
}

LocalItemFilesAhead::~LocalItemFilesAhead() {
  if (thread_ == nullptr) return;
  {
    QN::Synchronized hold(lock_);
    stop_ = true;
    changed_.Notify();
  }
  thread_->Join(/*interruptible=*/false);
}

LocalItemFile LocalItemFilesAhead::Next() {
  if (thread_ == nullptr) return FindLocalItemFile(items_[next_++], root_, rootFolder_);
  Found found;
  {
    QN::Synchronized hold(lock_);
    if (Waiting() == 0) {
      takerWaits_ = true;
      // Not interruptible, as finding a file itself is not.
      while (Waiting() == 0) changed_.Wait(/*interruptible=*/false);
      takerWaits_ = false;
    }
    found = std::move(found_[takenCount_++ % kAhead]);
    if (threadWaits_ && Waiting() <= room_ / 2) changed_.Notify();
  }
  return AtItsTurn(std::move(found));
}

LocalItemFile LocalItemFilesAhead::AtItsTurn(Found found) const {
  if (found.failure) std::rethrow_exception(found.failure);
  LocalItemFile& file = found.file;
  if (file.kind == Kind::NoItemFile || StillTheFileOpened(file, found.opened)) return std::move(file);
  // Found otherwise ahead, or changed since: looked up again, as at this turn without looking ahead.
  ReachLocalItemFile(file, root_, rootFolder_);
  return std::move(file);
}

bool LocalItemFilesAhead::StillTheFileOpened(LocalItemFile& file, const IO::FileStamp& opened) const {
  if (file.local == nullptr) return false;
  const int32_t locked = file.local->LockSharedNoWait();
  bool link = false;
  IO::OpenFolder::FoundEntry entry;
  if (rootFolder_.FindLink(file.below, link, &entry) != IO::Error::NoError || link || !entry.regularFile ||
      entry.stamp != opened) {
    return false;
  }
  // Held by another program: reported as an open at this turn would report it.
  file.status = locked;
  if (locked != IO::Error::NoError) file.local->Close();
  return true;
}

LocalItemFilesAhead::Found LocalItemFilesAhead::FindAhead(const LibraryPartInfo& item, const IO::OpenFolder& folder,
                                                          bool& openAhead) const {
  Found found;
  try {
    LocalItemFile& file = found.file;
    if (!Locate(item, root_, file)) {
      file = {};
      return found;
    }
    IO::OpenFolder::FoundEntry entry;
    LookUp(file, folder, &entry);
    if (file.kind != Kind::Found || !entry.regularFile || !openAhead) return found;
    auto local = std::make_unique<IO::File>(file.file, IO::File::CheckAtOpen);
    const int32_t status = folder.OpenFound(file.below, *local, IO::File::ReadOnlyNoWaitUnlocked);
    // The process runs short of descriptors: the files from here on are opened at their turn.
    if (status == IO::Error::TooManyOpenFiles) openAhead = false;
    if (status == IO::Error::NoError && local->GetOpenStamp(found.opened) == IO::Error::NoError) {
      file.local = std::move(local);
    }
  } catch (...) {
    found.failure = std::current_exception();
  }
  return found;
}

void LocalItemFilesAhead::FindOn() {
  // A folder of the thread's own: an OpenFolder serves one thread at a time. Should it be another folder than
  // the caller's by now, the check at each item's turn finds that out.
  const IO::OpenFolder folder(root_);
  bool openAhead = true;
  const size_t count = items_.GetSize();
  for (size_t index = 0; index < count; ++index) {
    {
      QN::Synchronized hold(lock_);
      if (!WaitForRoom()) return;
    }
    Found found = FindAhead(items_[index], folder, openAhead);
    const bool last = found.failure != nullptr || index + 1 == count;
    QN::Synchronized hold(lock_);
    found_[foundCount_++ % kAhead] = std::move(found);
    // A waiting taker is woken for several files at once, or for the last.
    if (takerWaits_ && (Waiting() >= std::max<size_t>(1, room_ / 4) || last)) changed_.Notify();
    if (last) return;
  }
}

bool LocalItemFilesAhead::WaitForRoom() {
  if (Waiting() == room_) {
    threadWaits_ = true;
    while (!stop_ && Waiting() > room_ / 2) changed_.Wait(/*interruptible=*/false);
    threadWaits_ = false;
  }
  return !stop_;
}

}  // namespace OVC
