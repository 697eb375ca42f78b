#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <IO/Errors.hpp>
#include <IO/SystemCalls.hpp>
#include <IO/Testing/FailingSystemCalls.hpp>
#include <OVCTest/FileText.hpp>
#include <OVCTest/ScopedLogCapture.hpp>
#include <OVCTest/TempFolder.hpp>
#include <OVCTest/UnreadableFile.hpp>
#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>
#include <QN/MessageLoop.hpp>
#include <QN/NamedSemaphore.hpp>
#include <QN/ScopeExit.hpp>

#include "Configurator/ConfiguratorAgent.hpp"
#include "Messaging/DummyAction.hpp"
#include "Messaging/MailActionDescriptor.hpp"
#include "Messaging/MailListFile.hpp"
#include "Messaging/MailListFileLock.hpp"
#include "Messaging/Outbox.hpp"
#include "Messaging/OutboxObserver.hpp"
#include "OutboxTestSupport.hpp"

namespace {

using OVC::ClientMail;
using OVC::Outbox;
using OVCTest::Outboxes::Bodies;
using OVCTest::Outboxes::Mail;
using IdList = Outbox::IdList;

class CountingObserver : public OVC::OutboxObserver {
 public:
  int changes = 0;

 protected:
  void _OutboxChanged(VM) override { ++changes; }
};

// While it lives, no file can be opened: every open fails with EMFILE, as when the process has used up its
// descriptors (the limit is lowered to the lowest free one).
class NoFreeDescriptor {
 public:
  NoFreeDescriptor() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    const int lowestFree = ::open("/dev/null", O_RDONLY);
    ::close(lowestFree);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(lowestFree);
    ::setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~NoFreeDescriptor() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  NoFreeDescriptor(const NoFreeDescriptor&) = delete;
  NoFreeDescriptor& operator=(const NoFreeDescriptor&) = delete;

 private:
  rlimit saved_{};
};

// An action of a kind a host registers for itself, which a process of that host without it cannot read.
class PluginAction : public OVC::DummyAction {
 public:
  PluginAction() { SetId("Test.Plugin"); }
};

OVC::MailActionRef NewPluginAction() { return OVC::MailActionRef(new PluginAction()); }

// Where each frame of an outbox file starts: a frame is a 24-byte header (tag, "Mail", version, body length)
// and its body.
std::vector<size_t> FrameStarts(const std::string& file) {
  std::vector<size_t> starts;
  for (size_t at = 4; at + 24 <= file.size();) {
    starts.push_back(at);
    uint32_t body = 0;
    std::memcpy(&body, file.data() + at + 20, 4);
    at += 24 + body;
  }
  return starts;
}

// Saves "Outbox.dat" as another process of the user does: what the file holds now, changed by `change`.
void SaveAsAnotherProcess(const IO::Location& file, const std::function<void(std::vector<ClientMail>&)>& change) {
  std::vector<ClientMail> mails;
  ASSERT_EQ(OVC::MailListFile::Read(file, [&](const ClientMail& mail) { mails.push_back(mail); }), 0);
  change(mails);
  std::vector<const ClientMail*> saved;
  for (const ClientMail& mail : mails) saved.push_back(&mail);
  ASSERT_EQ(OVC::MailListFile::Write(file, saved), 0);
}

// Each message's body, with " (completed)" after that of a completed one.
template <typename List>
std::vector<std::string> MarkedBodies(const List& mails) {
  std::vector<std::string> bodies;
  for (const auto& mail : mails)
    bodies.push_back(mail->GetBodyText().ToUtf8() + (mail->IsHistorical() ? " (completed)" : ""));
  return bodies;
}

// While it lives, each replacement of "Outbox.dat" by the file library meets another process that saves the
// file just then, between the saver's read and its replacement, unless the file's inter-process lock is held:
// it puts `content` in place as a save does (written beside the file, renamed over it). Records per
// replacement whether the lock was free. The other calls go to the system.
class SaveByAnotherProcessAtReplacement : public IO::SystemCalls {
 public:
  SaveByAnotherProcessAtReplacement(const IO::Location& file, std::string content)
      : lockName_(OVC::MailListFileLock::NameOf(file)),
        content_(std::move(content)),
        previous_(IO::SystemCalls::Install(this)) {}
  ~SaveByAnotherProcessAtReplacement() override { IO::SystemCalls::Install(previous_); }
  SaveByAnotherProcessAtReplacement(const SaveByAnotherProcessAtReplacement&) = delete;
  SaveByAnotherProcessAtReplacement& operator=(const SaveByAnotherProcessAtReplacement&) = delete;

  int Rename(const char* from, const char* to) override {
    const std::filesystem::path target(to);
    if (target.filename() == "Outbox.dat") {
      QN::NamedSemaphore lock(lockName_);
      const bool free = lock.Acquire(0);
      lockFree_.push_back(free);
      if (free) {
        const std::filesystem::path written = target.parent_path() / "Outbox.dat.other";
        OVCTest::WriteFileText(written, content_);
        std::filesystem::rename(written, target);
      }
    }
    return IO::SystemCalls::Rename(from, to);
  }

  const std::vector<bool>& LockFreeAtReplacement() const { return lockFree_; }

 private:
  const QN::String lockName_;
  const std::string content_;
  std::vector<bool> lockFree_;
  IO::SystemCalls* previous_;
};

class OutboxTest : public ::testing::Test {
 protected:
  void SetUp() override { QN::NamedSemaphore::SetFolder(locks_.Path() / "locks"); }
  void TearDown() override { QN::NamedSemaphore::SetFolder({}); }

  IO::Location Folder() const { return IO::Location(QN::UniString(folder_.Path().string())); }
  IO::Location FileLocation() const { return OVC::MailListFile::LocationIn(Folder(), "Outbox.dat"); }
  std::filesystem::path FilePath() const { return folder_.Path() / "Outbox.dat"; }
  // What "Outbox.dat" holds now, read by the file's own reader.
  std::vector<std::string> MarkedOnDisk() const {
    std::vector<OVC::Outbox::MailRef> mails;
    EXPECT_EQ(OVC::MailListFile::Read(FileLocation(),
                                      [&](const ClientMail& mail) { mails.emplace_back(new ClientMail(mail)); }),
              0);
    return MarkedBodies(mails);
  }
  std::vector<QN::UniString> OnDisk() const {
    std::vector<QN::UniString> bodies;
    EXPECT_EQ(OVC::MailListFile::Read(OVC::MailListFile::LocationIn(Folder(), "Outbox.dat"),
                                      [&](const ClientMail& mail) { bodies.push_back(mail.GetBodyText()); }),
              0);
    return bodies;
  }
  void WriteThree() {
    Outbox outbox(nullptr, Folder());
    for (const char* body : {"one", "two", "three"}) outbox.AddMail(Mail(body));
  }

  OVCTest::TempFolder folder_;
  OVCTest::TempFolder locks_;
};

TEST_F(OutboxTest, ThreeMessagesReadBackEqualInTheirOrder) {
  Outbox::MailList written;
  {
    Outbox outbox(nullptr, Folder());
    ClientMail reply = Mail("three");
    reply.SetParentMailId("ROOT");
    for (const ClientMail& mail : {Mail("one"), Mail("two"), reply}) outbox.AddMail(mail);
    outbox.CopyList(written);
  }
  Outbox outbox(nullptr, Folder());
  Outbox::MailList read;
  outbox.CopyList(read);
  ASSERT_EQ(read.GetSize(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[i]->GetId(), written[i]->GetId());
    EXPECT_EQ(read[i]->GetParentMailId(), written[i]->GetParentMailId());
    EXPECT_EQ(read[i]->GetBodyText(), written[i]->GetBodyText());
    EXPECT_EQ(read[i]->GetRecipientsLoginName(), written[i]->GetRecipientsLoginName());
    EXPECT_TRUE(read[i]->IsOut());
  }
}

// Damaged files keep every record that can be read; reading stops only where no further frame can be found.
TEST_F(OutboxTest, DamagedFilesKeepEveryReadableRecord) {
  WriteThree();
  const std::string good = OVCTest::ReadFileText(FilePath());
  const std::vector<size_t> starts = FrameStarts(good);
  ASSERT_EQ(starts.size(), 3u);
  // The second record's read flag, right after its id (36 characters of a Guid), becomes a byte no flag has.
  std::string badFlag = good;
  badFlag[starts[1] + 24 + 4 + 72] = 7;
  std::string badVersion = good;
  badVersion[starts[1] + 16] = 9;
  std::string countTooHigh = good;
  countTooHigh[0] = 5;
  std::string cutInThird = good.substr(0, good.size() - 3);
  struct Case {
    const char* name;
    std::string content;
    std::vector<QN::UniString> kept;
  };
  const std::vector<Case> cases = {
      {"a damaged field in the second record", badFlag, {"one", "three"}},
      {"the second record of an unknown version", badVersion, {"one", "three"}},
      {"a count beyond the records", countTooHigh, {"one", "two", "three"}},
      {"the last frame cut short", cutInThird, {"one", "two"}},
      {"only the count", good.substr(0, 4), {}},
      {"two bytes", good.substr(0, 2), {}},
      {"no bytes", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVCTest::WriteFileText(FilePath(), c.content);
    Outbox outbox(nullptr, Folder());
    EXPECT_EQ(outbox.ReadFromDisc(), 0);
    EXPECT_EQ(Bodies(outbox), c.kept);
  }
  std::filesystem::remove(FilePath());
  Outbox outbox(nullptr, Folder());
  EXPECT_EQ(outbox.ReadFromDisc(), 0) << "no file is an empty outbox";
  EXPECT_TRUE(Bodies(outbox).empty());
}

// A message this process cannot read stays unsent in the file through every save, for a process that can.
TEST_F(OutboxTest, AMessageThisProcessCannotReadOutlivesTheSavesOfThisProcess) {
  {
    OVC::MailActionDescriptor plugin(&NewPluginAction, "Test.Plugin");
    Outbox outbox(nullptr, Folder());
    ClientMail withAction = Mail("with the plugin's action");
    withAction.SetActionList({NewPluginAction()});
    outbox.AddMail(withAction);
    outbox.AddMail(Mail("plain"));
  }
  {
    Outbox outbox(nullptr, Folder());
    EXPECT_EQ(Bodies(outbox), std::vector<QN::UniString>{"plain"});
    outbox.AddMail(Mail("later"));
    outbox.DeleteMails({outbox.GetFirstMail()->GetId()});
  }
  OVC::MailActionDescriptor plugin(&NewPluginAction, "Test.Plugin");
  Outbox outbox(nullptr, Folder());
  EXPECT_EQ(Bodies(outbox), (std::vector<QN::UniString>{"later", "with the plugin's action"}));
  Outbox::MailList list;
  outbox.CopyList(list);
  ASSERT_EQ(list.GetSize(), 2u);
  ASSERT_EQ(list[1]->GetActionList().GetSize(), 1u);
  EXPECT_EQ(list[1]->GetActionList()[0]->GetId(), "Test.Plugin");
}

// Past a frame header that cannot be read nothing more is read, but those bytes may still hold unsent
// messages someone can recover: a save keeps them, after the list.
TEST_F(OutboxTest, TheBytesPastADamagedFrameHeaderOutliveTheNextSave) {
  WriteThree();
  std::string damaged = OVCTest::ReadFileText(FilePath());
  const std::vector<size_t> starts = FrameStarts(damaged);
  ASSERT_EQ(starts.size(), 3u);
  damaged[starts[1]] = 'X';  // the second frame's tag
  const std::string rest = damaged.substr(starts[1]);
  OVCTest::WriteFileText(FilePath(), damaged);
  {
    Outbox outbox(nullptr, Folder());
    EXPECT_EQ(Bodies(outbox), std::vector<QN::UniString>{"one"});
    outbox.AddMail(Mail("four"));
  }
  const std::string saved = OVCTest::ReadFileText(FilePath());
  EXPECT_TRUE(saved.ends_with(rest)) << "the unreadable rest is written back after the list";
  EXPECT_EQ(OnDisk(), (std::vector<QN::UniString>{"one", "four"}));
}

TEST_F(OutboxTest, EveryChangeIsOnDiskAtOnce) {
  Outbox outbox(nullptr, Folder());
  for (const char* body : {"one", "two", "three", "four"}) outbox.AddMail(Mail(body));
  EXPECT_EQ(OnDisk(), (std::vector<QN::UniString>{"one", "two", "three", "four"}));
  Outbox::MailList list;
  outbox.CopyList(list);

  outbox.RemoveMail(*list[0]);
  EXPECT_EQ(OnDisk(), (std::vector<QN::UniString>{"two", "three", "four"}));
  outbox.DeleteMails({list[2]->GetId(), "no such id"});
  EXPECT_EQ(OnDisk(), (std::vector<QN::UniString>{"two", "four"}));
  outbox.SetMailsHistorical({list[3]->GetId()});
  std::vector<bool> historical;
  OVC::MailListFile::Read(outbox.GetFileLocation(),
                          [&](const ClientMail& mail) { historical.push_back(mail.IsHistorical()); });
  EXPECT_EQ(historical, (std::vector<bool>{false, true}));
}

// A write that fails at any step (a full disk, a failed flush, a failed rename: a process that dies there)
// leaves the list of the last good save.
TEST_F(OutboxTest, AFailedSaveLeavesTheLastGoodList) {
  using Call = IO::Testing::FailingSystemCalls::Call;
  for (Call call : {Call::Write, Call::Fsync, Call::Rename}) {
    SCOPED_TRACE(static_cast<int>(call));
    std::filesystem::remove(FilePath());
    Outbox outbox(nullptr, Folder());
    outbox.AddMail(Mail("kept"));
    {
      IO::Testing::FailingSystemCalls failing(call, 10);
      outbox.AddMail(Mail("lost"));
      EXPECT_NE(outbox.WriteToDisc(), 0);
    }
    EXPECT_EQ(OnDisk(), std::vector<QN::UniString>{"kept"});
  }
}

// The file holds two unsent messages, but no descriptor is free while the outbox reads it: the outbox starts
// empty, and the next save reads the file again and keeps its messages before the new one.
TEST_F(OutboxTest, AFileThatCouldNotBeReadOnceKeepsItsMessagesAtTheNextSave) {
  {
    Outbox outbox(nullptr, Folder());
    for (const char* body : {"old 1", "old 2"}) outbox.AddMail(Mail(body));
  }
  std::unique_ptr<Outbox> outbox;
  {
    NoFreeDescriptor none;
    outbox = std::make_unique<Outbox>(nullptr, Folder());
  }
  ASSERT_TRUE(Bodies(*outbox).empty()) << "the read must have failed";
  outbox->AddMail(Mail("new"));
  const std::vector<QN::UniString> all = {"old 1", "old 2", "new"};
  EXPECT_EQ(OnDisk(), all);
  EXPECT_EQ(Bodies(*outbox), all);
  outbox.reset();
  EXPECT_EQ(OnDisk(), all);
}

// A missing file is an empty outbox, saved at once. Any other failure to read keeps the file as it is while
// the read keeps failing (each save is refused with the read's failure); the first save after a read succeeds
// keeps the file's messages, then those added meanwhile, in their order.
TEST_F(OutboxTest, OnlyAMissingFileIsAnEmptyOutboxAFileThatCannotBeReadIsKept) {
  WriteThree();
  const std::string good = OVCTest::ReadFileText(FilePath());
  std::unique_ptr<OVCTest::UnreadableFile> unreadable;
  struct Case {
    const char* name;
    std::function<void()> fail;
    std::function<void()> heal;
    bool readFails;
  };
  const std::vector<Case> cases = {
      {"no file", [&] { std::filesystem::remove(FilePath()); }, [] {}, false},
      // (Running out of descriptors is shown where the outbox is made: a save needs one for its lock too, and
      // the sanitizers' runtime cannot check the exception the lock then throws without one.)
      {"the disk fails every read of the file",
       [&] { unreadable = std::make_unique<OVCTest::UnreadableFile>("Outbox.dat"); }, [&] { unreadable.reset(); },
       true},
      {"a folder in the file's place",
       [&] {
         std::filesystem::remove(FilePath());
         std::filesystem::create_directory(FilePath());
       },
       [&] {
         std::filesystem::remove(FilePath());
         OVCTest::WriteFileText(FilePath(), good);
       },
       true},
  };
  const std::vector<QN::UniString> three = {"one", "two", "three"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVCTest::WriteFileText(FilePath(), good);
    c.fail();
    Outbox outbox(nullptr, Folder());
    const int32_t readStatus = outbox.ReadFromDisc();
    EXPECT_EQ(readStatus != 0, c.readFails) << readStatus;
    EXPECT_NE(readStatus, IO::Error::NotFound);
    outbox.AddMail(Mail("first"));
    EXPECT_EQ(outbox.WriteToDisc() != 0, c.readFails);
    EXPECT_EQ(Bodies(outbox), std::vector<QN::UniString>{"first"});
    c.heal();
    EXPECT_EQ(OnDisk(), c.readFails ? three : std::vector<QN::UniString>{"first"});
    outbox.AddMail(Mail("second"));
    std::vector<QN::UniString> kept = c.readFails ? three : std::vector<QN::UniString>{};
    kept.insert(kept.end(), {"first", "second"});
    EXPECT_EQ(OnDisk(), kept);
    EXPECT_EQ(Bodies(outbox), kept);
  }
}

TEST_F(OutboxTest, AStoredCopyGetsItsOwnIdAndThreadRoot) {
  Outbox outbox(nullptr, Folder());
  ClientMail mail = Mail("hello");
  mail.SetSent(true);
  outbox.AddMail(mail);
  outbox.AddMail(mail);
  ClientMail reply = Mail("re: hello");
  reply.SetParentMailId("ROOT");
  outbox.AddMail(reply);
  EXPECT_EQ(mail.GetId(), "local") << "the caller's message keeps its id";
  Outbox::MailList list;
  outbox.CopyList(list);
  ASSERT_EQ(list.GetSize(), 3u);
  EXPECT_NE(list[0]->GetId(), "local");
  EXPECT_NE(list[0]->GetId(), list[1]->GetId()) << "the same message twice is two messages";
  EXPECT_EQ(list[0]->GetParentMailId(), QN::UniString()) << "its own id is its thread root";
  EXPECT_FALSE(list[0]->IsSent());
  EXPECT_EQ(list[2]->GetParentMailId(), "ROOT");
}

TEST_F(OutboxTest, DeletingAnIdTwiceStoredRemovesOnlyTheOlderAndObserversAreTold) {
  Outbox outbox(nullptr, Folder());
  CountingObserver observer;
  outbox.Attach(observer);
  outbox.AddMail(Mail("older"));
  outbox.AddMail(Mail("newer"));
  Outbox::MailList list;
  outbox.CopyList(list);
  // Two messages with one id, as an old file may hold them.
  list[1]->SetId(list[0]->GetId());
  outbox.WriteToDisc();
  outbox.ReadFromDisc();
  QN::MessageLoop::GetInstance().Pump();
  observer.changes = 0;

  outbox.DeleteMails({list[0]->GetId()});
  outbox.DeleteMails({"matches nothing"});
  EXPECT_EQ(Bodies(outbox), std::vector<QN::UniString>{"newer"});
  EXPECT_EQ(observer.changes, 0) << "observers are told on the message loop";
  QN::MessageLoop::GetInstance().Pump();
  EXPECT_EQ(observer.changes, 2);
  outbox.Detach(observer);
}

TEST_F(OutboxTest, AMessageHandedOutStaysAsItWasWhenTheOutboxMarksIt) {
  Outbox outbox(nullptr, Folder());
  outbox.AddMail(Mail("one"));
  Outbox::MailRef taken = outbox.GetFirstMail();
  outbox.SetMailsHistorical({taken->GetId()});
  EXPECT_FALSE(taken->IsHistorical());
  EXPECT_TRUE(outbox.GetFirstMail()->IsHistorical());
  EXPECT_TRUE(outbox.GetFirstMail(Outbox::IdSet()).Get() != taken.Get());
  Outbox::IdSet passOver;
  passOver.Add(taken->GetId());
  EXPECT_TRUE(outbox.GetFirstMail(passOver).IsNull());
}

TEST_F(OutboxTest, OneOutboxIsLiveAtATimeAndALateNotificationDoesNothing) {
  CountingObserver observer;
  {
    Outbox outbox(nullptr, Folder());
    outbox.Attach(observer);
    EXPECT_THROW(Outbox(nullptr, Folder()), QN::PreconditionException);
    outbox.AddMail(Mail("one"));
  }
  EXPECT_GE(QN::MessageLoop::GetInstance().Pump(), 1u);
  EXPECT_EQ(observer.changes, 0);
  Outbox next(nullptr, Folder());
  EXPECT_EQ(Bodies(next), std::vector<QN::UniString>{"one"}) << "the refused outbox wrote nothing";
}

// Another process of the user saved "Outbox.dat" after this outbox read it (it queued, sent or marked a
// message): this outbox's next save keeps what that process did and adds its own change, on disk and in its
// list; a message the other process sent does not come back from this outbox's memory.
TEST_F(OutboxTest, ASaveKeepsWhatAnotherProcessSavedSinceThisOutboxReadTheFile) {
  struct Case {
    const char* name;
    std::function<void(std::vector<ClientMail>&)> other;
    std::function<void(Outbox&)> ours;
    std::vector<std::string> saved;
  };
  const auto queued = [](std::vector<ClientMail>& mails) {
    ClientMail mail = Mail("queued there");
    mail.SetId("queued-there");
    mails.push_back(mail);
  };
  const auto sentFirst = [](std::vector<ClientMail>& mails) { mails.erase(mails.begin()); };
  const auto first = [](const Outbox& outbox) { return outbox.GetFirstMail()->GetId(); };
  const std::vector<Case> cases = {
      {"it queued one, this one queues one",
       queued,
       [](Outbox& outbox) { outbox.AddMail(Mail("queued here")); },
       {"one", "two", "three", "queued there", "queued here"}},
      {"it sent the first, this one queues one",
       sentFirst,
       [](Outbox& outbox) { outbox.AddMail(Mail("queued here")); },
       {"two", "three", "queued here"}},
      {"it sent the first, this one sent it too",
       sentFirst,
       [](Outbox& outbox) { outbox.RemoveMail(*outbox.GetFirstMail()); },
       {"two", "three"}},
      {"it marked the second completed, this one deletes the third",
       [](std::vector<ClientMail>& mails) { mails[1].SetHistorical(); },
       [](Outbox& outbox) {
         Outbox::MailList list;
         outbox.CopyList(list);
         outbox.DeleteMails({list[2]->GetId()});
       },
       {"one", "two (completed)"}},
      {"it queued one, this one marks the first completed",
       queued,
       [&](Outbox& outbox) { outbox.SetMailsHistorical({first(outbox)}); },
       {"one (completed)", "two", "three", "queued there"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(FilePath());
    WriteThree();
    Outbox outbox(nullptr, Folder());
    SaveAsAnotherProcess(FileLocation(), c.other);
    c.ours(outbox);
    EXPECT_EQ(MarkedOnDisk(), c.saved);
    Outbox::MailList list;
    outbox.CopyList(list);
    EXPECT_EQ(MarkedBodies(list), c.saved) << "the outbox takes the merged list";
  }
}

// "Outbox.dat" was damaged or removed after this outbox read it: what the save's read no longer finds was lost
// to the damage, not sent by another process, so the save keeps every message the outbox holds (and writes the
// damaged bytes back after them).
TEST_F(OutboxTest, AFileDamagedAfterTheOutboxReadItCostsNoneOfItsMessages) {
  WriteThree();
  const std::string good = OVCTest::ReadFileText(FilePath());
  const std::vector<size_t> starts = FrameStarts(good);
  ASSERT_EQ(starts.size(), 3u);
  std::string badFlag = good;
  badFlag[starts[1] + 24 + 4 + 72] = 7;  // the second record's read flag, as in DamagedFilesKeepEveryReadableRecord
  std::string badHeader = good;
  badHeader[starts[1]] = 'X';  // the second frame's tag
  struct Case {
    const char* name;
    std::function<void()> damage;
    std::vector<QN::UniString> saved;
  };
  const std::vector<Case> cases = {
      {"no bytes", [&] { OVCTest::WriteFileText(FilePath(), ""); }, {"one", "two", "three", "four"}},
      {"two bytes", [&] { OVCTest::WriteFileText(FilePath(), good.substr(0, 2)); }, {"one", "two", "three", "four"}},
      {"the file removed", [&] { std::filesystem::remove(FilePath()); }, {"one", "two", "three", "four"}},
      {"a damaged field in the second record",
       [&] { OVCTest::WriteFileText(FilePath(), badFlag); },
       {"one", "three", "two", "four"}},
      {"the second frame's header damaged",
       [&] { OVCTest::WriteFileText(FilePath(), badHeader); },
       {"one", "two", "three", "four"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVCTest::WriteFileText(FilePath(), good);
    Outbox outbox(nullptr, Folder());
    c.damage();
    outbox.AddMail(Mail("four"));
    EXPECT_EQ(OnDisk(), c.saved);
    EXPECT_EQ(Bodies(outbox), c.saved);
  }
}

// A save holds the file's inter-process lock from its read to its replacement of the file, so no other
// process's save can come between them and be replaced unseen.
TEST_F(OutboxTest, NoOtherSaveComesBetweenASavesReadAndItsReplacementOfTheFile) {
  Outbox outbox(nullptr, Folder());
  outbox.AddMail(Mail("one"));
  ClientMail elsewhere = Mail("queued there");
  elsewhere.SetId("queued-there");
  const OVCTest::TempFolder othersFolder;
  ASSERT_EQ(
      OVC::MailListFile::Write(OVC::MailListFile::LocationIn(IO::Location(QN::UniString(othersFolder.Path().string())),
                                                             OVC::MailListFile::kOutboxName),
                               {&elsewhere}),
      0);
  const std::string others = OVCTest::ReadFileText(othersFolder.Path() / "Outbox.dat");
  {
    const SaveByAnotherProcessAtReplacement other(FileLocation(), others);
    outbox.AddMail(Mail("two"));
    EXPECT_EQ(other.LockFreeAtReplacement(), std::vector<bool>{false});
  }
  EXPECT_EQ(OnDisk(), (std::vector<QN::UniString>{"one", "two"}));
}

// Another process holds the file's lock and never gives it back: the save waits as long as the library's other
// file locks wait, logs it once and saves without the lock, its read and merge still keeping the file's list.
TEST_F(OutboxTest, ASaveWhoseLockIsHeldTooLongWaitsForTheBoundThenSavesAndLogsIt) {
  Outbox outbox(nullptr, Folder());
  outbox.AddMail(Mail("one"));
  QN::NamedSemaphore holder(OVC::MailListFileLock::NameOf(FileLocation()));
  ASSERT_TRUE(holder.Acquire());
  QN::TestClock::SetScale(1000);  // the bound passes in a moment of real time
  const QN::ScopeExit resetClock([] { QN::TestClock::Reset(); });
  const OVCTest::ScopedLogCapture log;
  const int64_t before = QN::Clock::SteadyMillis();
  outbox.AddMail(Mail("two"));
  EXPECT_GE(QN::Clock::SteadyMillis() - before, Orvane::Server::Configurator::Core::ConfiguratorAgent::kLockWaitMs);
  EXPECT_EQ(OnDisk(), (std::vector<QN::UniString>{"one", "two"}));
  size_t lines = 0;
  for (const QN::LoggedLine& line : log.Lines()) lines += line.text.find("could not be taken") != std::string::npos;
  EXPECT_EQ(lines, 1u);
  EXPECT_TRUE(log.Contains(FilePath().string()));
}

}  // namespace
