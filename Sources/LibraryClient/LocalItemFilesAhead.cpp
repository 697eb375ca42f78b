#include "LibraryClient/LocalItemFilesAhead.hpp"

#include <utility>

#include <IO/Errors.hpp>
#include <IO/Name.hpp>
#include <IO/RelativeLocation.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/Synchronized.hpp>
#include <QN/Thread.hpp>

#include "LibraryClient/LibraryItemLocation.hpp"
#include "LibraryClient/LibraryItemSource.hpp"

namespace OVC {

using Orvane::Client::LibraryPartInfo;

LocalItemFile FindLocalItemFile(const LibraryPartInfo& item, const IO::Location& root,
                                const IO::OpenFolder& rootFolder) {
  LocalItemFile found;
  if (!FindItemSource(item.properties, found.file, found.key)) return {};
  // The server names the file: one outside the local folder, or a side file of the folder's own, is never
  // read, so never uploaded.
  IO::RelativeLocation below;
  IO::Name name;
  if (!found.file.IsLocalPath() || found.file.GetDifference(root, below) != IO::Error::NoError || below.IsEmpty() ||
      found.file.GetLastLocalName(name) != IO::Error::NoError || IsVersionSideFile(name)) {
    return {};
  }
  bool link = false;
  found.status = rootFolder.FindLink(below, link);
  if (link) {
    found.kind = LocalItemFile::Kind::BehindALink;
  } else if (found.status == IO::Error::NotFound) {
    found.kind = LocalItemFile::Kind::Missing;
  } else if (found.status != IO::Error::NoError) {
    found.kind = LocalItemFile::Kind::LookUpFailed;
  } else {
    // Just looked up: whatever stands there now (a folder, a FIFO, or nothing any more) the open tells.
    found.kind = LocalItemFile::Kind::Found;
    found.local = std::make_unique<IO::File>(found.file, IO::File::CheckAtOpen);
    found.status = found.local->Open(IO::File::ReadOnlyNoWait);
  }
  return found;
}

LocalItemFilesAhead::LocalItemFilesAhead(const Items& items, const IO::Location& root, const IO::OpenFolder& rootFolder)
    : items_(items),
      root_(root),
      rootFolder_(rootFolder),
      thread_(std::make_unique<QN::Thread>(QN::RunnableTask::FromFunction([this] { FindOn(); }),
                                           QN::UniString(u"LocalItemFiles"))) {
  try {
    thread_->Start();
  } catch (const QN::ThreadStartException&) {
    thread_.reset();  // Next finds each file itself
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
  if (thread_ == nullptr) return Taken(Find(items_[next_++]));
  QN::Synchronized hold(lock_);
  if (Waiting() == 0) {
    takerWaits_ = true;
    // Not interruptible, as finding a file itself is not.
    while (Waiting() == 0) changed_.Wait(/*interruptible=*/false);
    takerWaits_ = false;
  }
  Found found = std::move(found_[takenCount_++ % kAhead]);
  if (threadWaits_ && Waiting() <= kAhead / 2) changed_.Notify();
  return Taken(std::move(found));
}

LocalItemFilesAhead::Found LocalItemFilesAhead::Find(const LibraryPartInfo& item) const {
  Found found;
  try {
    found.file = FindLocalItemFile(item, root_, rootFolder_);
  } catch (...) {
    found.failure = std::current_exception();
  }
  return found;
}

void LocalItemFilesAhead::FindOn() {
  const size_t count = items_.GetSize();
  for (size_t index = 0; index < count; ++index) {
    {
      QN::Synchronized hold(lock_);
      if (!WaitForRoom()) return;
    }
    Found found = Find(items_[index]);
    const bool last = found.failure != nullptr || index + 1 == count;
    QN::Synchronized hold(lock_);
    found_[foundCount_++ % kAhead] = std::move(found);
    // A waiting taker is woken for several files at once, or for the last.
    if (takerWaits_ && (Waiting() >= kAhead / 4 || last)) changed_.Notify();
    if (last) return;
  }
}

bool LocalItemFilesAhead::WaitForRoom() {
  if (Waiting() == kAhead) {
    threadWaits_ = true;
    while (!stop_ && Waiting() > kAhead / 2) changed_.Wait(/*interruptible=*/false);
    threadWaits_ = false;
  }
  return !stop_;
}

LocalItemFile LocalItemFilesAhead::Taken(Found found) {
  if (found.failure) std::rethrow_exception(found.failure);
  return std::move(found.file);
}

}  // namespace OVC
