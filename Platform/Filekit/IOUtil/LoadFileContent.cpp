#include <IOUtil/LoadFileContent.hpp>

#include <IO/Errors.hpp>
#include <IO/File.hpp>

namespace IOUtil {

int32_t LoadFileContent(const IO::Location& location, std::string& content, uint64_t maxBytes) {
  content.clear();
  IO::File file(location);
  int32_t status = file.Open(IO::File::ReadOnly);
  uint64_t length = 0;
  if (status == IO::Error::NoError) status = file.GetDataLength(length);
  if (status == IO::Error::NoError && length > maxBytes) status = IO::Error::Unsupported;
  std::string buffer;
  while (status == IO::Error::NoError) {
    // The length is only a hint: the file may grow or shrink while it is read.
    char block[64 * 1024];
    uint64_t done = 0;
    status = file.Read(block, sizeof block, &done);
    if (done == 0) break;
    buffer.append(block, done);
    if (buffer.size() > maxBytes) status = IO::Error::Unsupported;
  }
  if (status == IO::Error::NoError) content = std::move(buffer);
  return status;
}

}  // namespace IOUtil
