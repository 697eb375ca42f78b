#pragma once

#include <cstddef>
#include <cstdint>

#include <IO/File.hpp>
#include <QN/OBinaryChannel.hpp>

namespace OVC {

// Takes a downloaded item's bytes and compares them, as they arrive, with a local file read a block at a time:
// the download is kept nowhere (no file is written, neither side is ever held whole in memory). Once the bytes
// differ the local file is read no further, and the rest of the download is taken and dropped, so the
// connection stays ready for the next item.
//
//   IO::File localFile(localLocation);
//   if (localFile.Open(IO::File::ReadOnlyNoWait) == 0) {
//     OVC::ComparingOBinaryChannel channel(localFile);
//     ... download into the channel ...
//     if (channel.Finish() == 0 && channel.Differs()) { ... the local file is not the server's copy ... }
//   }
//
// The caller opens the local file: for a file whose name comes from outside, without waiting and only as a
// regular file of its own name (IO::File::ReadOnlyNoWait).
//
// Failures: a local file that cannot be read throws QN::IOException from Write (so the download stops) and is
// kept: GetLocalStatus.
//
// Thread rules: one thread at a time.
class ComparingOBinaryChannel : public QN::OBinaryChannel {
 public:
  // Compares with the local file (held, not owned) from its start; Finish closes it.
  // REQUIRES: `local` is open for reading and nothing of it was read yet; it outlives the channel.
  explicit ComparingOBinaryChannel(IO::File& local);
  ComparingOBinaryChannel(const ComparingOBinaryChannel&) = delete;
  ComparingOBinaryChannel& operator=(const ComparingOBinaryChannel&) = delete;

  void Write(const void* data, size_t size) override;
  // After the download: checks that the local file holds no more bytes and closes it. 0, or the local file's
  // first failure.
  int32_t Finish();
  // The bytes seen so far differ from the local file's (after Finish: the local file is longer, too).
  bool Differs() const { return differs_; }
  // 0, or why the local file could not be read.
  int32_t GetLocalStatus() const { return localStatus_; }

 private:
  void Compare(const std::byte* data, size_t size);

  IO::File& local_;
  int32_t localStatus_ = 0;
  bool differs_ = false;
};

}  // namespace OVC
