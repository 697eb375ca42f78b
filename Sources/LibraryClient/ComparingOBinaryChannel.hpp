#pragma once

#include <cstddef>
#include <cstdint>

#include <IO/File.hpp>
#include <IO/Location.hpp>
#include <QN/OBinaryChannel.hpp>

namespace OVC {

// Takes a downloaded item's bytes: writes them over the start of a file of the private download folder and
// compares them, as they arrive, with a local file, a block at a time (neither file is ever held whole in
// memory). One download file serves every item of a comparison: it is overwritten in place, never truncated
// or made anew, so a comparison neither makes nor deletes a file per item.
//
//   IO::File downloadFile(downloadLocation, IO::File::CreateIfMissing);
//   OVC::ComparingOBinaryChannel channel(downloadFile, localFile);
//   ... download into the channel ...
//   if (channel.Finish() == 0 && channel.Differs()) { ... the local file is not the server's copy ... }
//
// Failures: a write of the download file or a read of the local file that fails throws QN::IOException
// and is kept: GetDownloadStatus, GetLocalStatus.
//
// Thread rules: one thread at a time.
class ComparingOBinaryChannel : public QN::OBinaryChannel {
 public:
  // Opens the download file (held, not owned) for writing at its start, and the local file.
  // REQUIRES: `download` is not open; it outlives the channel.
  ComparingOBinaryChannel(IO::File& download, const IO::Location& local);
  ComparingOBinaryChannel(const ComparingOBinaryChannel&) = delete;
  ComparingOBinaryChannel& operator=(const ComparingOBinaryChannel&) = delete;

  void Write(const void* data, size_t size) override;
  // After the download: checks that the local file holds no more bytes and closes both files (the download
  // file stays, to serve the next item). 0, or the first failure of either file.
  int32_t Finish();
  // The bytes seen so far differ from the local file's (after Finish: the local file is longer, too).
  bool Differs() const { return differs_; }
  // 0, or why the download file could not be made or written.
  int32_t GetDownloadStatus() const { return downloadStatus_; }
  // 0, or why the local file could not be opened or read.
  int32_t GetLocalStatus() const { return localStatus_; }

 private:
  void Compare(const std::byte* data, size_t size);

  IO::File& download_;
  IO::File local_;
  int32_t downloadStatus_ = 0;
  int32_t localStatus_ = 0;
  bool differs_ = false;
};

}  // namespace OVC
