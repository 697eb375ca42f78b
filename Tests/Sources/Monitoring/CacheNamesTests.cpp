#include <gtest/gtest.h>

#include <string>

#include "Monitoring/CacheNames.hpp"

namespace {

using OVC::CacheNames::IsProjectFile;
using OVC::CacheNames::ProjectFile;
using OVC::CacheNames::ServerFolder;

// The most bytes a name may have on the disk.
constexpr size_t kLongestName = 255;

std::string Repeated(const std::string& piece, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += piece;
  return text;
}

std::string ProjectFileOf(const std::string& projectId) {
  return ProjectFile(QN::UniString(projectId)).GetText().ToUtf8();
}

// A name that fits stays as it always was; a longer one keeps its first characters, whole, and ends in "%h"
// and a digest of the whole id.
TEST(CacheNamesTest, ALongNameKeepsItsBeginningAndEndsInADigest) {
  struct Case {
    const char* what;
    std::string projectId;
    // The name without its digest and ".che", or the whole name when it has none.
    std::string kept;
    bool digest;
  };
  const Case cases[] = {
      {"short", "P1", "P1.che", false},
      {"escaped", "a/b%", "a%2Fb%25.che", false},
      {"just fits", std::string(251, 'p'), std::string(251, 'p') + ".che", false},
      {"3-byte characters that just fit", Repeated("\u20ac", 83) + "pp", Repeated("\u20ac", 83) + "pp.che", false},
      {"one byte too long", std::string(252, 'p'), std::string(200, 'p'), true},
      {"3-byte characters", Repeated("\u20ac", 100), Repeated("\u20ac", 66), true},
      {"4-byte characters", "a" + Repeated("\U0001F600", 70), "a" + Repeated("\U0001F600", 49), true},
      {"escapes", Repeated("/", 100), Repeated("%2F", 66), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = ProjectFileOf(c.projectId);
    EXPECT_LE(name.size(), kLongestName);
    if (!c.digest) {
      EXPECT_EQ(name, c.kept);
      continue;
    }
    ASSERT_EQ(name.size(), c.kept.size() + 2 + 32 + 4) << name;
    EXPECT_EQ(name.substr(0, c.kept.size()), c.kept);
    EXPECT_EQ(name.substr(c.kept.size(), 2), "%h");
    EXPECT_EQ(name.substr(c.kept.size() + 2 + 32), ".che");
  }
}

TEST(CacheNamesTest, LongNamesThatDifferOnlyAtTheEndStayApart) {
  const std::string a = ProjectFileOf(std::string(400, 'p') + "a");
  const std::string b = ProjectFileOf(std::string(400, 'p') + "b");
  EXPECT_NE(a, b);
  EXPECT_LE(a.size(), kLongestName);
  EXPECT_LE(b.size(), kLongestName);
  // Names stay the same from one version to the next: the folder keeps them.
  EXPECT_EQ(a, std::string(200, 'p') + "%h" + "05aa255740be94d29ed3f736b29bcf46.che");
}

TEST(CacheNamesTest, AServerFolderNameIsShortenedOnlyWhenItDoesNotFit) {
  const std::string fits(255, 's');
  EXPECT_EQ(ServerFolder(QN::UniString(fits)).GetText().ToUtf8(), fits);
  const std::string name = ServerFolder(QN::UniString(fits + "s")).GetText().ToUtf8();
  EXPECT_EQ(name.size(), 200u + 2 + 32);
  EXPECT_EQ(name.substr(0, 202), std::string(200, 's') + "%h");
  EXPECT_NE(name, ServerFolder(QN::UniString(fits + "t")).GetText().ToUtf8());
}

// The cache reads only the files it writes: every name ProjectFile gives is a project file's, and no other.
TEST(CacheNamesTest, OnlyTheNamesOfProjectFilesAreProjectFiles) {
  const std::string ids[] = {"P1",
                             "a/b%\\",
                             ".hidden",
                             "performance",
                             "",
                             "\u20ac",
                             std::string(252, 'p'),
                             Repeated("/", 100),
                             "a" + Repeated("\U0001F600", 70)};
  for (const std::string& id : ids) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(IsProjectFile(ProjectFile(QN::UniString(id))));
  }
  EXPECT_TRUE(IsProjectFile(ProjectFile(QN::UniString(std::u16string{u'x', char16_t{0xD800}})))) << "escaped as %uD800";

  const std::string others[] = {
      "A-readme.txt",    ".DS_Store",    "._P1.che",
      "performance.che", "che.lck",      "P1.che.bak",
      "P1.CHE",          ".che",         "p%2e.che",
      "a%2.che",         "a%.che",       "%zz.che",
      "a%u12.che",       "%2Eb%2e.che",  "a%41.che",
      "%70.che",         "P1%h0123.che", std::string(200, 'p') + "%h" + std::string(32, 'G') + ".che",
  };
  for (const std::string& name : others) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsProjectFile(IO::Name(QN::UniString(name))));
  }
  EXPECT_TRUE(IsProjectFile(IO::Name(QN::UniString(std::string(200, 'p') + "%h" + std::string(32, 'f') + ".che"))));
}

}  // namespace
