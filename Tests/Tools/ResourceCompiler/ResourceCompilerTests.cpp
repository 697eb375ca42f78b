/*
 * Runs the resource compiler as a separate program on small resource files and checks its exit
 * status, its error text and the source it generates. Each test writes its inputs into a temporary
 * folder of its own through Write, starts the compiler through Compile and then reads the output
 * file or errors_. Compile replaces errors_ on each call, so a test looks at it before compiling
 * again.
 */
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include <OVCTest/FileText.hpp>
#include <OVCTest/TempFolder.hpp>

namespace {

// One dialog with a single item, which the help cases below refer to by its id 32100.
const char kDialog[] =
    "dialog 32100 modal\n"
    "  size 200 100\n"
    "  item 1 button 10 70 80 20 \"OK\"\n";
// Differs from anything the compiler generates, so a rewrite of the file shows up.
const char kPreviousOutput[] = "// the output of the last good run\n";

class ResourceCompilerTest : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::string& content) {
    OVCTest::WriteFileText(folder_.Path() / name, content);
  }

  // Runs vxrc on the files named; returns its exit status and keeps what it printed in errors_.
  int Compile(std::initializer_list<const char*> files) {
    // Single quotes keep the shell from splitting paths with spaces.
    std::ostringstream command;
    command << "'" << OVC_VXRC << "' --output '" << Output().string() << "' --function Demo::GetResources --root '"
            << folder_.Path().string() << "'";
    for (const char* file : files) command << " '" << (folder_.Path() / file).string() << "'";
    command << " 2> '" << (folder_.Path() / "errors.txt").string() << "'";
    int status = std::system(command.str().c_str());
    errors_ = OVCTest::ReadFileText(folder_.Path() / "errors.txt");
    // When the shell itself did not exit normally the result is -1, which no exit status can
    // equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::filesystem::path Output() const { return folder_.Path() / "out" / "Resources.cpp"; }

  OVCTest::TempFolder folder_;
  std::string errors_;
};

TEST_F(ResourceCompilerTest, WritesEveryResourceSortedByTypeAndIdIntoTheFunctionNamed) {
  // The inputs come in neither type nor id order, and the help table sits in another file than its
  // dialog.
  Write("a.vxr", std::string("strings 7\n  1 \"seven\"\n") + kDialog);
  Write("b.vxr", "help 32100\n  item 1 tooltip \"Accepts\"\nstrings 5\n  1 \"five\"\n");

  ASSERT_EQ(Compile({"a.vxr", "b.vxr"}), 0) << errors_;
  std::string source = OVCTest::ReadFileText(Output());
  size_t dialog = source.find("{VX::ResourceType::Dialog, 32100, \"a.vxr\",\n     R\"vxr(dialog 32100 modal\n");
  size_t help = source.find("{VX::ResourceType::Help, 32100, \"b.vxr\"");
  size_t five =
      source.find("{VX::ResourceType::StringList, 5, \"b.vxr\",\n     R\"vxr(strings 5\n  1 \"five\"\n)vxr\"}");
  size_t seven = source.find("{VX::ResourceType::StringList, 7, \"a.vxr\"");
  ASSERT_NE(dialog, std::string::npos) << source;
  ASSERT_NE(help, std::string::npos) << source;
  ASSERT_NE(five, std::string::npos) << source;
  ASSERT_NE(seven, std::string::npos) << source;
  EXPECT_LT(help, dialog);  // type codes: "DLGH" < "QNDG" < "STRS"
  EXPECT_LT(dialog, five);
  EXPECT_LT(five, seven);
  EXPECT_NE(source.find("namespace Demo {\n\nstd::span<const VX::CompiledResource> GetResources()"), std::string::npos);
  // Resources.cpp is the folder's one entry, so the write left no temporary file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Output().parent_path()), {}), 1);
}

// Each fault fails the run with its file and line, and the output of the last good run stays as it was.
TEST_F(ResourceCompilerTest, AFaultFailsTheRunWithItsPlaceAndKeepsThePreviousOutput) {
  struct Case {
    const char* content;
    const char* error;
  } cases[] = {
      {"strings 5\n  1 \"a\"\nstrings 5\n  1 \"b\"\n", "vxrc: a.vxr:3: STRS 5 is already given at a.vxr:1\n"},
      {"help 32199\n  item 1 anchor \"x\"\n", "vxrc: a.vxr:1: help table 32199 has no dialog\n"},
      {"help 32100\n  item 2 anchor \"x\"\n", "vxrc: a.vxr:1: help item 2 beyond the dialog's 1 items\n"},
      {"dialog 32101 modal\n  size 100 50\n  item 1 icon 4 4 32 32 icon 31003\n",
       "vxrc: a.vxr:1: item 1 shows icon 31003, which no icon resource gives\n"},
      {"alert 32013 warning\n  titel \"Oops\"\n", "vxrc: a.vxr:2: unknown alert line 'titel'\n"},
      {"strings 6  # ends in )vxr\"\n  1 \"a\"\n", "vxrc: a.vxr:1: text holds )vxr\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    std::filesystem::create_directories(Output().parent_path());
    OVCTest::WriteFileText(Output(), kPreviousOutput);
    Write("a.vxr", c.content);
    // dialog.vxr gives dialog 32100 with one item, so the help case naming item 2 fails on the
    // item and not on a missing dialog.
    Write("dialog.vxr", kDialog);

    EXPECT_EQ(Compile({"dialog.vxr", "a.vxr"}), 1);
    EXPECT_EQ(errors_, c.error);
    EXPECT_EQ(OVCTest::ReadFileText(Output()), kPreviousOutput);
  }
}

// The first run lacks --function and --root; the second has all its options and fails on reading
// its input, before an output exists.
TEST_F(ResourceCompilerTest, MissingOptionsAndUnreadableFilesFail) {
  EXPECT_NE(std::system((std::string("'") + OVC_VXRC + "' --output x.cpp 2> /dev/null").c_str()), 0);
  EXPECT_EQ(Compile({"missing.vxr"}), 1);
  EXPECT_EQ(errors_, "vxrc: cannot read " + (folder_.Path() / "missing.vxr").string() + "\n");
  EXPECT_FALSE(std::filesystem::exists(Output()));
}

}  // namespace
