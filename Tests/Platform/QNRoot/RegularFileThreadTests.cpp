// Files read from folders other programs may write are opened without waiting on what stands at their names:
// a FIFO planted there is refused at once and logged, instead of holding the reader for good. Each read runs on
// a thread of its own, so that a read that does wait fails the test instead of hanging it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include <OVCTest/EndsWithoutWaiting.hpp>
#include <OVCTest/FileText.hpp>
#include <OVCTest/ScopedLogCapture.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/RegularFile.hpp>
#include <QNPref/FixPathSession.hpp>
#include <QNPref/Store.hpp>

namespace {

class RegularFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OVCTest::WriteFileText(PathOf("file"), "hello");
    std::filesystem::create_symlink(PathOf("file"), PathOf("link"));
    std::filesystem::create_directory(PathOf("folder"));
    ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0600), 0);
  }

  std::filesystem::path PathOf(const char* name) const { return temp_.Path() / name; }

  // Runs `read` on a thread of its own; false when it waited on the FIFO (which is then let go).
  bool EndsWithoutWaiting(const std::function<void()>& read) const {
    return OVCTest::EndsWithoutWaiting(read, [this] { OVCTest::OpenWriteSide(PathOf("pipe")); });
  }

  OVCTest::TempFolder temp_;
};

TEST_F(RegularFileTest, OnlyARegularFileIsOpenedAndNothingElseIsWaitedOn) {
  const struct {
    const char* name;
    QN::LinkAtName links;
    int error;  // 0: opened
    const char* logged;
  } rows[] = {
      {"file", QN::LinkAtName::Refuse, 0, nullptr},
      {"link", QN::LinkAtName::Follow, 0, nullptr},
      {"link", QN::LinkAtName::Refuse, ELOOP, nullptr},
      {"pipe", QN::LinkAtName::Follow, QN::kNotARegularFile, "a FIFO"},
      {"folder", QN::LinkAtName::Follow, EISDIR, "a folder"},
      {"missing", QN::LinkAtName::Follow, ENOENT, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + (row.links == QN::LinkAtName::Follow ? ", links followed" : ""));
    OVCTest::ScopedLogCapture log;
    int fd = -1;
    int error = 0;
    EXPECT_TRUE(EndsWithoutWaiting([&] {
      fd = QN::OpenRegularFile(PathOf(row.name).c_str(), row.links);
      error = fd < 0 ? errno : 0;
    }));
    EXPECT_EQ(error, row.error);
    if (fd >= 0) {
      char bytes[8] = {};
      EXPECT_EQ(::read(fd, bytes, sizeof bytes), 5) << "reads as usual";
      ::close(fd);
    }
    EXPECT_EQ(static_cast<bool>(log.Contains(PathOf(row.name).string())), row.logged != nullptr);
    if (row.logged != nullptr) {
      EXPECT_TRUE(log.Contains(row.logged));
    }
  }
}

// A FIFO at a preferences domain file's name is a domain that cannot be read: a change fails at once, and the
// FIFO stays.
TEST_F(RegularFileTest, AFifoAtAPreferencesFileIsNeverWaitedOn) {
  QNPref::Store& store = QNPref::Store::GetInstance();
  store.UseFolder(temp_.Path());
  const std::filesystem::path file = PathOf("domain-1.prefs");
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  bool stored = true;
  EXPECT_TRUE(OVCTest::EndsWithoutWaiting(
      [&] {
        QNPref::FixPathSession session("");
        stored = session.SetLongValue("Count", 7);
      },
      [&] { OVCTest::OpenWriteSide(file); }));
  EXPECT_FALSE(stored);
  EXPECT_TRUE(std::filesystem::is_fifo(file));
  store.UseDefaultFolder();
}

}  // namespace
