#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <IO/FolderWatch.hpp>

#include "FileTestSupport.hpp"

namespace {

class FolderWatchTest : public ::testing::Test {
 protected:
  FilekitTest::Folder temp_;
};

// Each change in a watched folder is reported for that folder only; a watch that looks at one name only
// ignores the other entries, and a Collect forgets what the one before it told.
TEST_F(FolderWatchTest, AChangeIsReportedForItsFolderAndOnlyForTheNameWatched) {
  struct Case {
    const char* change;
    std::function<void(const FilekitTest::Folder&)> make;
    bool seenByNameWatch;
  };
  const std::vector<Case> cases{
      {"file rewritten in place", [](const FilekitTest::Folder& t) { t.Write("a/Info.xml", "new!"); }, true},
      {"file replaced by a rename",
       [](const FilekitTest::Folder& t) {
         t.Write("a/new.tmp", "other");
         std::filesystem::rename(t.PathOf("a/new.tmp"), t.PathOf("a/Info.xml"));
       },
       true},
      {"file removed", [](const FilekitTest::Folder& t) { std::filesystem::remove(t.PathOf("a/Info.xml")); }, true},
      {"file's time set",
       [](const FilekitTest::Folder& t) {
         std::filesystem::last_write_time(t.PathOf("a/Info.xml"), std::filesystem::file_time_type());
       },
       true},
      {"folder removed", [](const FilekitTest::Folder& t) { std::filesystem::remove_all(t.PathOf("a")); }, true},
      {"folder renamed",
       [](const FilekitTest::Folder& t) { std::filesystem::rename(t.PathOf("a"), t.PathOf("moved")); }, true},
      {"other file written", [](const FilekitTest::Folder& t) { t.Write("a/data.bin", "data"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    std::filesystem::remove_all(temp_.PathOf("moved"));
    std::filesystem::create_directories(temp_.PathOf("a"));
    std::filesystem::create_directories(temp_.PathOf("b"));
    temp_.Write("a/Info.xml", "old");
    IO::FolderWatch byName;
    IO::FolderWatch whole;
    const IO::FolderWatch::Id a = byName.Watch(temp_.At("a"), IO::Name("Info.xml"));
    const IO::FolderWatch::Id b = byName.Watch(temp_.At("b"), IO::Name("Info.xml"));
    const IO::FolderWatch::Id wholeA = whole.Watch(temp_.At("a"));
    ASSERT_NE(a, IO::FolderWatch::kNone);
    ASSERT_NE(b, IO::FolderWatch::kNone);
    ASSERT_NE(wholeA, IO::FolderWatch::kNone);
    ASSERT_TRUE(byName.Collect());
    EXPECT_FALSE(byName.HasChanged(a));
    c.make(temp_);
    ASSERT_TRUE(byName.Collect());
    ASSERT_TRUE(whole.Collect());
    EXPECT_EQ(byName.HasChanged(a), c.seenByNameWatch);
    EXPECT_FALSE(byName.HasChanged(b));
    EXPECT_TRUE(whole.HasChanged(wholeA));
    ASSERT_TRUE(byName.Collect());
    EXPECT_FALSE(byName.HasChanged(a));
    std::filesystem::remove_all(temp_.PathOf("a"));
  }
}

// What cannot be watched is no watch, which counts as changed every time, so that the caller looks itself.
TEST_F(FolderWatchTest, WhatCannotBeWatchedAlwaysCountsAsChanged) {
  temp_.Write("file.txt", "x");
  std::filesystem::create_directories(temp_.PathOf("a"));
  std::filesystem::create_directory_symlink(temp_.PathOf("a"), temp_.PathOf("link"));
  IO::FolderWatch watch;
  EXPECT_NE(watch.Watch(temp_.At("a")), IO::FolderWatch::kNone);
  EXPECT_EQ(watch.Watch(temp_.At("link")), IO::FolderWatch::kNone);  // the same folder once more
  EXPECT_EQ(watch.Watch(temp_.At("missing")), IO::FolderWatch::kNone);
  EXPECT_EQ(watch.Watch(temp_.At("file.txt")), IO::FolderWatch::kNone);
  EXPECT_EQ(watch.Watch(IO::Location(u"orvane://h:1/P")), IO::FolderWatch::kNone);
  ASSERT_TRUE(watch.Collect());
  EXPECT_TRUE(watch.HasChanged(IO::FolderWatch::kNone));
}

// A child made by fork() shares the parent's queue of reports: it must neither see them nor take them away.
TEST_F(FolderWatchTest, AForkedChildNeitherSeesNorTakesItsParentsReports) {
  std::filesystem::create_directories(temp_.PathOf("a"));
  IO::FolderWatch watch;
  const IO::FolderWatch::Id id = watch.Watch(temp_.At("a"));
  ASSERT_NE(id, IO::FolderWatch::kNone);
  temp_.Write("a/data.bin", "data");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool saw = watch.Collect();
    const bool watched = watch.Watch(temp_.At("")) != IO::FolderWatch::kNone;
    ::_exit(saw || watched ? 1 : 0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(watch.Collect());
  EXPECT_TRUE(watch.HasChanged(id));
}

}  // namespace
