/*
 * Creates an XML output channel in two steps: the path is first made to name a file, then the
 * channel is requested with retries. The identity that the first step stores in created_ links it
 * to the destructor, which deletes a leftover file only on that evidence.
 */
#include "Base/XMLOChannelFile.hpp"

#include <sys/stat.h>

#include <IO/File.hpp>
#include <IO/FileSystem.hpp>
#include <JXUtil/XMLChannels.hpp>
#include <QN/Log.hpp>
#include <QN/String.hpp>
#include <QN/Thread.hpp>
#include <QN/ThreadChecker.hpp>

#include "Base/ChannelRetry.hpp"
#include "Base/LocalFiles.hpp"
#include "Base/UIUtilities.hpp"

namespace OVC::Inner {

namespace {
constexpr int16_t kFileCreatingErrorAlert = 32005;
const QN::LogLine kFileCreatingErrorLine{"OVClient", QN::LogLevel::Error, "Error during file creation: %"};
constexpr int32_t kFileChannel = 0;
constexpr uint32_t kNoSizeLimit = 0xFFFFFFFFu;
}  // namespace

XMLOChannelFile::~XMLOChannelFile() {
  // The channel goes first: an unfinished document is dropped with it, so the check that follows
  // sees the file as this owner leaves it.
  if (channel_ != nullptr) JXUtil::DisposeXMLOChannel(channel_);
  RemoveUnwrittenFile();
}

void XMLOChannelFile::RememberCreatedFile() {
  struct stat made {};
  // lstat does not follow a symbolic link, so a link at the path is judged as itself. If the call
  // fails, created_ stays empty and nothing is removed later.
  if (::lstat(file_.ToNativePath().c_str(), &made) == 0) created_ = Identity{made.st_dev, made.st_ino};
}

void XMLOChannelFile::RemoveUnwrittenFile() const {
  if (!created_) return;
  // A finished document is never empty, and a replaced file has another inode: anything else is not ours.
  struct stat now {};
  if (::lstat(file_.ToNativePath().c_str(), &now) != 0 || !S_ISREG(now.st_mode) || now.st_size != 0) return;
  // Catches what the size test lets through: made as inode 70, now another writer's empty file
  // with inode 71, so it stays.
  if (now.st_dev != created_->device || now.st_ino != created_->inode) return;
  (void)IO::fileSystem.Delete(file_);
}

QN::XMLOChannel* XMLOChannelFile::Create() {
  if (channel_ != nullptr) return channel_;
  if (!EnsureFileExists()) return nullptr;
  channel_ = CreateChannelWithRetries<QN::XMLOChannel>([this] {
    return JXUtil::CreateXMLOChannel(kFileChannel, file_, xmlFileIndentation, /*standalone=*/false,
                                     /*byteOrderMark=*/false, kNoSizeLimit, /*encoding=*/nullptr,
                                     /*ownerOnly=*/access_ == FileAccess::OwnerOnly);
  });
  return channel_;
}

void XMLOChannelFile::ReportCreatingError() const {
  const QN::UniString path = IO::LocationToPath(file_);
  // An alert needs the user-interface thread (and switches the process-wide resource module): any other
  // writer only logs the failure.
  if (!QN::Thread::IsMain()) {
    QN::logger.Write(kFileCreatingErrorLine, path);
    return;
  }
  QN_CHECK_USER_INTERFACE_THREAD();
  const QN::String text(path);
  LibResAlertParam(kFileCreatingErrorAlert, text.ToCStr(), nullptr, nullptr, nullptr);
}

bool XMLOChannelFile::EnsureFileExists() {
  using Orvane::Server::ManagementTool::Core::FileExist;
  // A file found here leaves created_ empty, so the destructor will not remove it.
  if (fileExists_ || FileExist(file_)) return fileExists_ = true;
  // The exception is dropped because the look at the path below decides the outcome.
  try {
    IO::File created(file_,
                     access_ == FileAccess::OwnerOnly ? IO::File::CreateOwnerOnlyIfMissing : IO::File::CreateIfMissing);
  } catch (const QN::QNException&) {
  }
  fileExists_ = FileExist(file_);
  if (fileExists_) RememberCreatedFile();
  // Failure is not remembered: another call tries again and reports again.
  if (!fileExists_) ReportCreatingError();
  return fileExists_;
}

}  // namespace OVC::Inner
