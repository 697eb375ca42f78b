/*
 * Checks the owners of XML input and output channels: how often they try to open one, how they
 * report failure, and which file is left on disk when they are destroyed. Channel creation can be
 * made to fail a set number of times, and a scaled test clock shortens or stretches the pauses
 * between attempts. An output owner first makes sure that the file exists, then creates the
 * channel, and settles the file's fate in its destructor. Tests therefore close the owner's scope
 * before they look at the final file.
 */
#include <gtest/gtest.h>

#include <atomic>

#include <filesystem>

#include <IO/Location.hpp>
#include <JXUtil/XMLChannels.hpp>
#include <OVCTest/DialogTest.hpp>
#include <OVCTest/FileText.hpp>
#include <OVCTest/PollUntil.hpp>
#include <OVCTest/ScopedLogCapture.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Thread.hpp>
#include <VX/Testing/Driver.hpp>

#include "Base/XMLIChannelFile.hpp"
#include "Base/XMLOChannelFile.hpp"

namespace OVC::Inner {
namespace {

class XMLChannelFileTest : public ::testing::Test {
 protected:
  // The pending failures and the clock's scale outlive a test, so leftovers would disturb the next
  // one.
  void TearDown() override {
    JXUtil::Testing::FailCreations(0, 0);
    QN::TestClock::Reset();
  }
  IO::Location At(const char* name) const { return IO::LocationFromPath(QN::UniString((temp.Path() / name).string())); }
  void WriteFile(const char* name, const char* content) const { OVCTest::WriteFileText(temp.Path() / name, content); }

  OVCTest::TempFolder temp;
};

// The clock time that passes during `action`.
template <typename Action>
int64_t ClockTimeOf(Action action) {
  // The time is read from the same clock that the tests scale, so it counts clock time and not
  // real time.
  const int64_t start = QN::Clock::SteadyMillis();
  action();
  return QN::Clock::SteadyMillis() - start;
}

TEST_F(XMLChannelFileTest, OpeningAMissingFileGivesNoChannelWithoutTrying) {
  // One pending failure serves as a detector: an attempt by Open would use it up.
  JXUtil::Testing::FailCreations(1, 0);
  XMLIChannelFile missing(At("missing.xml"));
  EXPECT_EQ(missing.Open(), nullptr);
  // No attempt was made (so no pause either): the one failure made to happen is still pending.
  WriteFile("present.xml", "<Options/>");
  // This file exists and could be read, so a null channel here means that the failure was still
  // waiting.
  QN::XMLIChannel* channel = JXUtil::CreateXMLIChannel(At("present.xml"), false, false);
  EXPECT_EQ(channel, nullptr);
  // Releases the channel in case the expectation above failed and one was created after all.
  JXUtil::DisposeXMLIChannel(channel);
}

TEST_F(XMLChannelFileTest, OpeningAnExistingFileReadsIt) {
  WriteFile("options.xml", "<Options><Version>6</Version></Options>");
  XMLIChannelFile file(At("options.xml"));
  QN::XMLIChannel* channel = file.Open();
  ASSERT_NE(channel, nullptr);
  // A second call gives the channel already open instead of opening the file again.
  EXPECT_EQ(file.Open(), channel);
  ASSERT_EQ(channel->EnterElement("Options"), 0);
  int32_t version = 0;
  EXPECT_EQ(channel->ReadInt32("Version", version), 0);
  EXPECT_EQ(version, 6);
}

TEST_F(XMLChannelFileTest, TenFailedAttemptsGiveNoChannelAfterTenPauses) {
  WriteFile("options.xml", "<Options/>");
  // Clock time runs a thousand times faster, so a second of pauses passes in about a millisecond.
  QN::TestClock::SetScale(1000);
  JXUtil::Testing::FailCreations(10, 0);
  XMLIChannelFile file(At("options.xml"));
  // Ten attempts that take at least 1000 ms together mean an average pause of 100 ms or more.
  EXPECT_GE(ClockTimeOf([&] { EXPECT_EQ(file.Open(), nullptr); }), 1000);
}

TEST_F(XMLChannelFileTest, AFileThatBecomesReadableWithinTheAttemptsIsOpened) {
  WriteFile("options.xml", "<Options/>");
  QN::TestClock::SetScale(1000);
  // Nine failures leave the tenth and last attempt to succeed.
  JXUtil::Testing::FailCreations(9, 0);
  XMLIChannelFile file(At("options.xml"));
  EXPECT_NE(file.Open(), nullptr);
}

TEST_F(XMLChannelFileTest, AnInterruptedWaitGivesNoChannel) {
  WriteFile("options.xml", "<Options/>");
  // A pause between attempts lasts far longer than the test: only the interruption ends it.
  QN::TestClock::SetScale(0.001);
  // Fewer failures than attempts: only the interruption explains a null channel.
  JXUtil::Testing::FailCreations(5, 0);
  std::atomic<bool> started{false};
  // Starts as true, so the test cannot pass unless the reader stores its result.
  std::atomic<bool> opened{true};
  QN::Thread reader(QN::RunnableTask::FromFunction([&] {
    started = true;
    XMLIChannelFile file(At("options.xml"));
    opened = file.Open() != nullptr;
  }));
  reader.Start();
  // Cancelled once it runs (a thread cancelled before it ran would never try): cancellation is final, so the
  // pause it is in or comes to ends at once.
  ASSERT_TRUE(OVCTest::PollUntil([&] { return started.load(); }));
  reader.Cancel();
  reader.Join(false);
  // Read after the join, when the reader has stored its result.
  EXPECT_FALSE(opened);
}

// The output owner may show the library's alert 32005; its text is given here as the library has it.
class XMLOChannelFileTest : public OVCTest::DialogTest {
 protected:
  void TearDown() override {
    JXUtil::Testing::FailCreations(0, 0);
    QN::TestClock::Reset();
    OVCTest::DialogTest::TearDown();
  }
  IO::Location At(const std::filesystem::path& relative) const {
    return IO::LocationFromPath(QN::UniString((temp.Path() / relative).string()));
  }
  std::string Content(const char* name) const { return OVCTest::ReadFileText(temp.Path() / name); }
  // A failed ASSERT leaves this helper but not the calling test. EndDocument is the step that
  // marks the document as finished for the owner.
  static void WriteDocument(QN::XMLOChannel& channel, int32_t version) {
    ASSERT_EQ(channel.StartDocument(), 0);
    ASSERT_EQ(channel.StartElement("Options"), 0);
    ASSERT_EQ(channel.WriteInt32("Version", version), 0);
    ASSERT_EQ(channel.EndDocument(), 0);
  }

  OVCTest::TempFolder temp;
  OVCTest::TextResources resources{R"(
alert 32005 error
  title "File Creating Error"
  message "Error during file creation: %s"
  button 1 "OK"
)"};
};

TEST_F(XMLOChannelFileTest, WritesANewFileIndentedWithATab) {
  {
    XMLOChannelFile file(At("options.xml"));
    QN::XMLOChannel* channel = file.Create();
    ASSERT_NE(channel, nullptr);
    // Asking again returns the same channel and does not start a second file.
    EXPECT_EQ(file.Create(), channel);
    WriteDocument(*channel, 6);
  }
  EXPECT_NE(Content("options.xml").find("\n\t<Version>6</Version>"), std::string::npos) << Content("options.xml");
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
}

TEST_F(XMLOChannelFileTest, AnUnfinishedDocumentLeavesThePreviousFileWhole) {
  {
    XMLOChannelFile file(At("options.xml"));
    WriteDocument(*file.Create(), 6);
  }
  // Taken after the first owner is gone, when its finished document is in place.
  const std::string previous = Content("options.xml");
  {
    XMLOChannelFile file(At("options.xml"));
    QN::XMLOChannel* channel = file.Create();
    ASSERT_NE(channel, nullptr);
    // EndDocument is left out on purpose, so the owner must drop what was written.
    channel->StartDocument();
    channel->StartElement("Options");
  }
  EXPECT_EQ(Content("options.xml"), previous);
}

TEST_F(XMLOChannelFileTest, AFileThatCannotBeCreatedIsReportedWithItsPath) {
  VX::Testing::ExpectAlert(32005, 1);
  JXUtil::Testing::FailCreations(0, 1);
  // The parent folder does not exist, so making the file fails before a channel is attempted.
  const IO::Location file = At("missing folder/options.xml");
  XMLOChannelFile owner(file);
  EXPECT_EQ(owner.Create(), nullptr);
  ASSERT_EQ(VX::Testing::GetAlerts().size(), 1u);
  const std::string path = (temp.Path() / "missing folder/options.xml").string();
  EXPECT_EQ(VX::Testing::GetAlerts()[0].message.ToUtf8(), "Error during file creation: " + path);
  // No channel was tried: the one failure made to happen is still pending.
  EXPECT_EQ(JXUtil::CreateXMLOChannel(0, At("other.xml"), "\t", false, false, 0xFFFFFFFFu, nullptr, false), nullptr);
}

TEST_F(XMLOChannelFileTest, OffTheUserInterfaceThreadAFileThatCannotBeCreatedIsLoggedWithItsPath) {
  JXUtil::Testing::FailCreations(0, 1);
  OVCTest::ScopedLogCapture log;
  std::atomic<bool> created{true};
  // The same failure on another thread must not bring up an alert; the log gets the alert's
  // message with the path filled in.
  QN::Thread writer(QN::RunnableTask::FromFunction([&] {
    XMLOChannelFile owner(At("missing folder/options.xml"));
    created = owner.Create() != nullptr;
  }));
  writer.Start();
  writer.Join();
  EXPECT_FALSE(created);
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
  EXPECT_TRUE(log.Contains("Error during file creation: " + (temp.Path() / "missing folder/options.xml").string()));
  // No channel was tried: the one failure made to happen is still pending.
  EXPECT_EQ(JXUtil::CreateXMLOChannel(0, At("other.xml"), "\t", false, false, 0xFFFFFFFFu, nullptr, false), nullptr);
}

TEST_F(XMLOChannelFileTest, TenFailedAttemptsGiveNoChannelWithoutAnAlert) {
  QN::TestClock::SetScale(1000);
  // Here the folder exists and the file can be made; it is the channel that fails in all ten
  // attempts, and that is not reported by an alert.
  JXUtil::Testing::FailCreations(0, 10);
  XMLOChannelFile file(At("options.xml"));
  EXPECT_GE(ClockTimeOf([&] { EXPECT_EQ(file.Create(), nullptr); }), 1000);
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
}

TEST_F(XMLOChannelFileTest, TheEmptyFileMadeForAWriteThatNeverEndedIsRemovedAndNoOtherFileIsTouched) {
  // Two cases go through ten failed attempts, whose pauses would otherwise pass in real time.
  QN::TestClock::SetScale(1000);
  struct Case {
    const char* name;
    bool existedEmpty;   // an empty file was there before the owner
    int failedChannels;  // 10: no channel at all
    bool documentEnded;
    bool fileRemains;
  };
  const Case cases[] = {
      {"no channel", false, 10, false, false},
      {"unfinished document", false, 0, false, false},
      {"finished document", false, 0, true, true},
      {"an empty file of before, no channel", true, 10, false, true},
      {"an empty file of before, unfinished", true, 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path path = temp.Path() / "new.xml";
    // The cases share one path, so what the previous one left is removed first.
    std::filesystem::remove(path);
    if (c.existedEmpty) OVCTest::WriteFileText(path, "");
    JXUtil::Testing::FailCreations(0, static_cast<uint32_t>(c.failedChannels));
    {
      XMLOChannelFile file(At("new.xml"));
      QN::XMLOChannel* channel = file.Create();
      // Ten failures use up the attempts, so a channel is expected only below that number.
      ASSERT_EQ(channel != nullptr, c.failedChannels < 10);
      if (channel != nullptr && c.documentEnded) WriteDocument(*channel, 1);
      if (channel != nullptr && !c.documentEnded) channel->StartDocument();
      // While the owner lives the file is there in each case, even without a channel, because
      // Create makes it beforehand.
      EXPECT_TRUE(std::filesystem::exists(path));
    }
    // The owner is gone now. An empty file remains if it was there before, and a new one only if
    // its document was finished.
    EXPECT_EQ(std::filesystem::exists(path), c.fileRemains);
  }
  EXPECT_TRUE(VX::Testing::GetAlerts().empty());
}

// Only the file made here is removed: one that another writer put in its place meanwhile stays, also when it
// is empty too.
TEST_F(XMLOChannelFileTest, AFileAnotherWriterPutInPlaceOfTheOneMadeHereIsNotRemoved) {
  const std::filesystem::path path = temp.Path() / "new.xml";
  for (const char* content : {"", "<Options/>"}) {
    SCOPED_TRACE(std::string("content \"") + content + "\"");
    std::filesystem::remove(path);
    {
      XMLOChannelFile file(At("new.xml"));
      // Makes the empty file without creating a channel, so the owner regards it as its own.
      ASSERT_TRUE(file.EnsureFileExists());
      OVCTest::WriteFileText(temp.Path() / "other.xml", content);
      // The rename puts a different file under the same path. With empty content it looks just
      // like the one made here, so checking for emptiness would not be enough to keep it.
      std::filesystem::rename(temp.Path() / "other.xml", path);
    }
    EXPECT_EQ(Content("new.xml"), content);
    EXPECT_TRUE(std::filesystem::exists(path));
  }
}

// Without the owner's lock another writer may be putting its file in place: the file made here then stays.
TEST_F(XMLOChannelFileTest, TheFileMadeHereIsRemovedOnlyWhenTheOwnersLockWasTaken) {
  enum class Lock { Taken, NotTaken, Interrupted };
  struct Case {
    const char* name;
    Lock lock;
    bool fileRemains;
  };
  const Case cases[] = {
      {"taken", Lock::Taken, false},
      {"not taken", Lock::NotTaken, true},
      {"wait interrupted", Lock::Interrupted, true},
  };
  const std::filesystem::path path = temp.Path() / "new.xml";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path);
    {
      XMLOChannelFile file(At("new.xml"));
      ASSERT_TRUE(file.EnsureFileExists());
      // TakeLock runs this action, returns its result and lets its exception through; the owner
      // removes its file later only if the result was true.
      const auto acquire = [&c] {
        if (c.lock == Lock::Interrupted) throw QN::InterruptedException();
        return c.lock == Lock::Taken;
      };
      if (c.lock == Lock::Interrupted) {
        // The cast discards the result, since the call is expected to throw.
        EXPECT_THROW((void)file.TakeLock(acquire), QN::InterruptedException);
      } else {
        EXPECT_EQ(file.TakeLock(acquire), c.lock == Lock::Taken);
      }
    }
    // Both a refused lock and an interrupted wait leave the empty file in place.
    EXPECT_EQ(std::filesystem::exists(path), c.fileRemains);
  }
}

TEST_F(XMLOChannelFileTest, AFileForTheOwnerOnlyIsWrittenReadableByTheOwnerOnly) {
  {
    XMLOChannelFile file(At("settings.xml"), FileAccess::OwnerOnly);
    WriteDocument(*file.Create(), 1);
  }
  const auto permissions = std::filesystem::status(temp.Path() / "settings.xml").permissions();
  // The mask drops the owner's own bits, so the check fails if group or others have a single
  // permission left.
  EXPECT_EQ(permissions & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
}

}  // namespace
}  // namespace OVC::Inner
