// A link file comes from outside, often from a folder other programs write into: a FIFO at its name is refused at
// once with the file library's code of an entry that is no file. The read runs on a thread of its own, so that
// a read that waits on the FIFO fails the test instead of hanging it.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>

#include <gtest/gtest.h>

#include <IO/Errors.hpp>
#include <IO/Location.hpp>
#include <OVCTest/EndsWithoutWaiting.hpp>
#include <OVCTest/ScopedLogCapture.hpp>
#include <OVCTest/TempFolder.hpp>

#include "ServerAccess/ServerShortcutData.hpp"

namespace {

TEST(ServerShortcutDataFifoTest, AFifoAtALinkFilesNameIsRefusedAtOnce) {
  OVCTest::TempFolder folder;
  const std::filesystem::path fifo = folder.Path() / "server.ovlink";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  OVCTest::ScopedLogCapture log;
  int32_t status = IO::Error::NoError;
  EXPECT_TRUE(OVCTest::EndsWithoutWaiting(
      [&] {
        OVC::ServerShortcutData data;
        status = data.ReadXML(IO::Location(QN::UniString(fifo.string())));
      },
      [&] { OVCTest::OpenWriteSide(fifo); }));
  EXPECT_EQ(status, IO::Error::WrongEntryType);
  EXPECT_TRUE(log.Contains(fifo.string()));
}

}  // namespace
