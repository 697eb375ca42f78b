#pragma once

#include <cstddef>

#include <IO/AtomicFileWriter.hpp>
#include <QN/OBinaryChannel.hpp>

namespace OVC {

// A binary channel into an IO::AtomicFileWriter, so that a download replaces its target only once it
// arrived whole: the caller commits the writer after a successful transfer and discards it otherwise.
// A failed write throws QN::IOException whose id is the file library's error code (the writer keeps it).
//
// REQUIRES: the writer outlives the channel.
// Thread rules: one thread at a time.
class AtomicFileOBinaryChannel : public QN::OBinaryChannel {
 public:
  explicit AtomicFileOBinaryChannel(IO::AtomicFileWriter& writer) : writer_(writer) {}
  void Write(const void* data, size_t size) override;

 private:
  IO::AtomicFileWriter& writer_;
};

}  // namespace OVC
