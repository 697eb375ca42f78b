#include <IO/MD5Channel.hpp>

#include <array>

#include <IO/Errors.hpp>
#include <IO/File.hpp>

namespace IO {

int32_t MD5Channel::Feed(const Location& location, MD5::FingerPrint& print) {
  File file(location);
  if (file.GetStatus() != Error::NoError) return file.GetStatus();
  if (const int32_t opened = file.Open(File::ReadOnlyNoWait); opened != Error::NoError) return opened;
  std::array<uint8_t, kBlockSize> block;
  for (;;) {
    uint64_t done = 0;
    if (const int32_t read = file.Read(block.data(), block.size(), &done); read != Error::NoError) return read;
    if (done == 0) return Error::NoError;
    print.Add(block.data(), static_cast<size_t>(done));
  }
}

int32_t MD5Channel::Hex(const Location& location, std::string& hex) {
  MD5::FingerPrint print;
  const int32_t status = Feed(location, print);
  if (status == Error::NoError) hex = print.Hex();
  return status;
}

}  // namespace IO
