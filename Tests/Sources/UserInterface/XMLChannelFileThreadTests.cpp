/*
 * Checks how XMLIChannelFile::Open copes with a missing file, with channel creations that fail and
 * with a cancelled thread. Each test writes its file into the fixture's temporary folder, sets
 * through JXUtil::Testing how many creations fail, then opens. That failure count and the test
 * clock's scale are held outside the fixture, so TearDown resets both before the next test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include <IO/Location.hpp>
#include <JXUtil/XMLChannels.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/Clock.hpp>
#include <QN/Thread.hpp>

#include "UserInterface/XMLIChannelFile.hpp"

namespace OVC::Inner {
namespace {

class XMLChannelFileTest : public ::testing::Test {
 protected:
  void TearDown() override {
    JXUtil::Testing::FailCreations(0, 0);
    QN::TestClock::Reset();
  }
  IO::Location At(const char* name) const {
    return IO::LocationFromPath(QN::UniString((temp.Path() / name).string()));
  }
  void WriteFile(const char* name, const char* content) const { std::ofstream(temp.Path() / name) << content; }

  OVCTest::TempFolder temp;
};

// The clock time that passes during `action`.
template <typename Action>
int64_t ClockTimeOf(Action action) {
  const int64_t start = QN::Clock::SteadyMillis();
  action();
  return QN::Clock::SteadyMillis() - start;
}

TEST_F(XMLChannelFileTest, OpeningAMissingFileGivesNoChannelWithoutTrying) {
  JXUtil::Testing::FailCreations(1, 0);
  XMLIChannelFile missing(At("missing.xml"));
  EXPECT_EQ(missing.Open(), nullptr);
  // No attempt was made (so no pause either): the one failure made to happen is still pending.
  WriteFile("present.xml", "<Options/>");
  QN::XMLIChannel* channel = JXUtil::CreateXMLIChannel(At("present.xml"), false, false);
  EXPECT_EQ(channel, nullptr);
  JXUtil::DisposeXMLIChannel(channel);
}

TEST_F(XMLChannelFileTest, OpeningAnExistingFileReadsIt) {
  WriteFile("options.xml", "<Options><Version>6</Version></Options>");
  XMLIChannelFile file(At("options.xml"));
  QN::XMLIChannel* channel = file.Open();
  ASSERT_NE(channel, nullptr);
  // A second Open hands back the channel already open instead of creating another.
  EXPECT_EQ(file.Open(), channel);
  ASSERT_EQ(channel->EnterElement("Options"), 0);
  int32_t version = 0;
  EXPECT_EQ(channel->ReadInt32("Version", version), 0);
  EXPECT_EQ(version, 6);
}

TEST_F(XMLChannelFileTest, TenFailedAttemptsGiveNoChannelAfterTenPauses) {
  WriteFile("options.xml", "<Options/>");
  QN::TestClock::SetScale(1000);
  JXUtil::Testing::FailCreations(10, 0);
  XMLIChannelFile file(At("options.xml"));
  // Ten pauses have to add up to at least 1000 ms on QN's clock, so 100 ms each on average.
  EXPECT_GE(ClockTimeOf([&] { EXPECT_EQ(file.Open(), nullptr); }), 1000);
}

TEST_F(XMLChannelFileTest, AFileThatBecomesReadableWithinTheAttemptsIsOpened) {
  WriteFile("options.xml", "<Options/>");
  QN::TestClock::SetScale(1000);
  // Nine failures leave the tenth attempt to succeed; a tenth failure would give no channel, as in
  // the test above.
  JXUtil::Testing::FailCreations(9, 0);
  XMLIChannelFile file(At("options.xml"));
  EXPECT_NE(file.Open(), nullptr);
}

TEST_F(XMLChannelFileTest, AnInterruptedWaitGivesNoChannel) {
  WriteFile("options.xml", "<Options/>");
  JXUtil::Testing::FailCreations(10, 0);
  // Starts as true so that the final check passes only if the reader thread got as far as storing
  // a failed Open.
  std::atomic<bool> opened{true};
  QN::Thread reader(QN::RunnableTask::FromFunction([&] {
    XMLIChannelFile file(At("options.xml"));
    opened = file.Open() != nullptr;
  }));
  reader.Start();
  reader.Cancel();
  // The thread uses this test's locals by reference, so it must have ended before `opened` is read
  // and before they go out of scope.
  reader.Join(false);
  EXPECT_FALSE(opened);
}

}  // namespace
}  // namespace OVC::Inner
