#include <gtest/gtest.h>

#include <string>

#include <IO/Errors.hpp>
#include <IO/MD5Channel.hpp>
#include <MD5/FingerPrint.hpp>

#include "FileTestSupport.hpp"

namespace {

std::string PrintOf(const std::string& content) {
  MD5::FingerPrint print;
  print.Add(content.data(), content.size());
  return print.Hex();
}

// Files around the block size give the fingerprint of their whole content.
TEST(MD5ChannelTest, FingerprintsTheWholeFileWhateverItsSize) {
  FilekitTest::Folder folder;
  folder.Write("abc", "abc");
  std::string hex;
  ASSERT_EQ(IO::MD5Channel::Hex(folder.At("abc"), hex), IO::Error::NoError);
  EXPECT_EQ(hex, "900150983cd24fb0d6963f7d28e17f72");

  for (size_t size : {size_t{0}, size_t{4095}, size_t{4096}, size_t{4097}, size_t{3 * 4096 + 5}}) {
    SCOPED_TRACE(size);
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 31 + i / 4096) & 0xff);
    folder.Write("item", content);
    ASSERT_EQ(IO::MD5Channel::Hex(folder.At("item"), hex), IO::Error::NoError);
    EXPECT_EQ(hex, PrintOf(content));
  }
}

TEST(MD5ChannelTest, AMissingFileIsAnErrorAndGivesNoFingerprint) {
  FilekitTest::Folder folder;
  std::string hex = "before";
  EXPECT_EQ(IO::MD5Channel::Hex(folder.At("missing"), hex), IO::Error::NotFound);
  EXPECT_EQ(hex, "before");
}

}  // namespace
