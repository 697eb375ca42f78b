// A FIFO planted at the password key's name is refused at once as a key file others could have put there:
// nothing is coded or decoded with it, and a log line names the key file. The calls run on a thread of their own,
// so that one that waits on the FIFO fails the test instead of hanging it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <IO/FileSystem.hpp>
#include <IO/Location.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <OVCTest/EndsWithoutWaiting.hpp>
#include <OVCTest/ScopedLogCapture.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/Exceptions.hpp>
#include <QN/ScopeExit.hpp>

namespace {

IO::Location LocationOf(const std::filesystem::path& path) { return IO::Location(QN::UniString(path.string())); }

TEST(PasswordKeyFifoTest, AFifoAtTheKeysNameIsRefusedAtOnceAndLogged) {
  OVCTest::TempFolder withKey;
  OVCTest::TempFolder withFifo;
  const QN::ScopeExit restore([] { IO::fileSystem.SetSpecialLocationRoot(IO::Location()); });
  IO::fileSystem.SetSpecialLocationRoot(LocationOf(withKey.Path()));
  const QN::UniString coded = OVCB::CodePassword("pw-secret");
  IO::fileSystem.SetSpecialLocationRoot(LocationOf(withFifo.Path()));
  const std::filesystem::path keyFile = withFifo.Path() / "Roaming" / "Brassvane" / "ClientBase.key";
  std::filesystem::create_directories(keyFile.parent_path());
  std::filesystem::permissions(keyFile.parent_path(), std::filesystem::perms::owner_all);
  ASSERT_EQ(::mkfifo(keyFile.c_str(), 0600), 0);

  OVCTest::ScopedLogCapture log;
  QN::UniString decoded("not decoded");
  bool codedWithIt = false;
  EXPECT_TRUE(OVCTest::EndsWithoutWaiting(
      [&] {
        decoded = OVCB::DecodePassword(coded);
        try {
          OVCB::CodePassword("pw-secret");
          codedWithIt = true;
        } catch (const QN::IOException&) {
        }
      },
      [&] { OVCTest::OpenWriteSide(keyFile); }));
  EXPECT_TRUE(decoded.IsEmpty());
  EXPECT_FALSE(codedWithIt);
  EXPECT_TRUE(log.Contains(keyFile.string()));
  EXPECT_TRUE(log.Contains("not a regular file"));
  EXPECT_TRUE(log.NoneContains("pw-secret"));
  EXPECT_TRUE(std::filesystem::is_fifo(keyFile)) << "left as it is";
}

}  // namespace
