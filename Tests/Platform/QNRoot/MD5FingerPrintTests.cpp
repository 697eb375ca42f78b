/*
 * Checks an incremental MD5 digest against published values, fed whole, fed in pieces, and read in
 * the middle of the input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <MD5/FingerPrint.hpp>

namespace {

// The test suite of RFC 1321 (appendix A.5).
TEST(MD5FingerPrintTest, GivesTheDigestsOfTheStandardsTestSuite) {
  const struct {
    const char* message;
    const char* digest;
  } rows[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.message);
    MD5::FingerPrint whole;
    const std::string message(row.message);
    whole.Add(message.data(), message.size());
    EXPECT_EQ(whole.Hex(), row.digest);
    // The same bytes in pieces that straddle the 64-byte blocks give the same digest.
    MD5::FingerPrint pieces;
    // For the 80-byte message the piece at 63 covers bytes 63 to 69 and so crosses the block
    // boundary at 64, and the last piece, at 77, has 3 bytes. The empty message never enters the
    // loop, so its digest is read without a single Add.
    for (size_t at = 0; at < message.size(); at += 7)
      pieces.Add(message.data() + at, std::min<size_t>(7, message.size() - at));
    EXPECT_EQ(pieces.Hex(), row.digest);
  }
}

TEST(MD5FingerPrintTest, ReadingTheDigestLetsMoreBeAdded) {
  MD5::FingerPrint print;
  print.Add("ab", 2);
  EXPECT_EQ(print.Hex(), "187ef4436122d1cc2f40dc2b92f0eba0");
  // Reading the digest must not finish the running state: adding "c" after it gives the digest of
  // "abc" from the table above.
  print.Add("c", 1);
  EXPECT_EQ(print.Hex(), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
