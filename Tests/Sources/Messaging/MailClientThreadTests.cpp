#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <IO/FileSystem.hpp>
#include <OVCTest/FileText.hpp>
#include <OVCTest/LibraryResourcesTest.hpp>
#include <OVCTest/ScopedLogCapture.hpp>
#include <OVCTest/TempFolder.hpp>
#include <OVCTest/UnreadableFile.hpp>
#include <Orvane/Client/OrvaneClient.hpp>
#include <QN/ChannelStatus.hpp>
#include <QN/Clock.hpp>
#include <QN/Guid.hpp>
#include <QN/Lock.hpp>
#include <QN/MessageLoop.hpp>
#include <QN/NamedSemaphore.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/Synchronized.hpp>
#include <QN/Thread.hpp>
#include <ServerSim/Builder.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "Base/MessageLoopExecutor.hpp"
#include "Configurator/ConfiguratorAgent.hpp"
#include "ManagementCore/AsyncTaskDialog.hpp"
#include "Messaging/DummyAction.hpp"
#include "Messaging/ErrorMailSendingDialog.hpp"
#include "Messaging/MailActionDescriptor.hpp"
#include "Messaging/MailClient.hpp"
#include "Messaging/MailClientObserverOverExecutor.hpp"
#include "Messaging/MailListFile.hpp"
#include "Messaging/MailListFileLock.hpp"
#include "MessagingTestSupport.hpp"
#include "ServerAccess/OrvaneInfo.hpp"

namespace {

using OVC::ClientMail;
using OVC::MailClient;
using IdList = MailClient::IdList;
using Reason = OVC::MailClientObserver::RefreshMailListReason;

// What the list observers heard, on the user-interface thread.
class ListObserver : public OVC::MailClientObserver {
 public:
  ~ListObserver() override { DetachFromAllSources(); }
  struct NewMails {
    std::vector<QN::UniString> ids;
    Reason::Value reason;
  };
  std::vector<NewMails> news;
  int listChanges = 0;

  void NewMailExists(MailClient&, MailArrayRef mails, Reason::Value reason) override {
    NewMails seen{{}, reason};
    for (const auto& mail : *mails) seen.ids.push_back(mail->GetId());
    news.push_back(seen);
  }

 protected:
  void _MailListChanged(VM, MailClient&) override { ++listChanges; }
};

// A list observer whose notices come through the message loop's executor; counts those that arrive there.
class LoopObserver : public OVC::MailClientObserverOverExecutor {
 public:
  LoopObserver() : MailClientObserverOverExecutor(&OVC::GetMessageLoopExecutor()) {}
  ~LoopObserver() override { DetachFromAllSources(); }
  int delivered = 0;

 protected:
  void _MailListChanged(OVC::MailClientObserver::VM vm, MailClient& client) override {
    MailClientObserverOverExecutor::_MailListChanged(vm, client);
  }
  void _MailListChangedFromExecutor(OVC::MailClientObserver::VM, MailClient&) override { ++delivered; }
};

// What a request's result observer heard, on the worker.
class ResultObserver : public OVC::MailClientActionResultObserver {
 public:
  // A request's task may still be letting the observer go on the worker.
  ~ResultObserver() override { DetachFromAllSources(); }
  struct Result {
    QN::UniString body;
    IdList ids;
    int error;
  };
  std::vector<Result> Sends() const {
    QN::Synchronized hold(lock_);
    return sends_;
  }
  std::vector<Result> Deletes() const {
    QN::Synchronized hold(lock_);
    return deletes_;
  }

 protected:
  void _SendMailCompleted(VM, const ClientMail& mail, const IdList& failed, int error) override {
    QN::Synchronized hold(lock_);
    sends_.push_back({mail.GetBodyText(), failed, error});
  }
  void _DeleteMailCompleted(VM, const IdList& ids, int error) override {
    QN::Synchronized hold(lock_);
    deletes_.push_back({QN::UniString(), ids, error});
  }

 private:
  mutable QN::Lock lock_;
  std::vector<Result> sends_;
  std::vector<Result> deletes_;
};

// An action whose record cannot be written: a message carrying it cannot be converted for the server.
class UnwritableAction : public OVC::MailAction {
 public:
  UnwritableAction() { SetId("Unwritable"); }
  void Serialize(QN::OChannelX&) override {}
  void Deserialize(QN::IChannelX&) override {}
  int32_t Write(QN::OChannel&) const override { return QN::ChannelStatus::DeviceError; }
  int32_t Read(QN::IChannel&) override { return 0; }
  void GetActionItems(ClientMail&, ActionItems&) override {}
};

// Counts what anna's signal client delivered, so that a test knows a signal or a presence change is through
// before it goes on.
class DeliveryProbe : public OVCB::FDSignalClientObserver, public OVCB::PresenceServiceObserver {
 public:
  ~DeliveryProbe() override { FDSignalClientObserver::DetachFromAllSources(); }
  std::atomic<int> signals{0};
  std::atomic<int> states{0};

 protected:
  void _SignalReceived(FDSignalClientObserver::VM, SignalId, const QN::UniString&) override { ++signals; }
  void _ServiceStateChanged(PresenceServiceObserver::VM, int32_t) override { ++states; }
};

// Tower on srv1: anna (S1, the client under test), ben (S2) and carl are members.
class MailClientTest : public OVCTest::LibraryResourcesTest {
 protected:
  void SetUp() override {
    OVCTest::LibraryResourcesTest::SetUp();
    IO::fileSystem.SetSpecialLocationRoot(IO::LocationFromPath(QN::UniString((temp_.Path() / "special").string())));
    QN::NamedSemaphore::SetFolder(temp_.Path() / "locks");
    std::filesystem::create_directories(CacheFolder());
    world_ = std::make_unique<ServerSim::ScopedWorld>(ServerSim::World::Builder()
                                                          .Server("srv1", 5678)
                                                          .User("anna", "pw")
                                                          .User("ben", "pw")
                                                          .User("carl", "pw")
                                                          .Project("Tower")
                                                          .ProjectId("P-TOWER")
                                                          .Member("anna")
                                                          .Member("ben")
                                                          .Member("carl")
                                                          .Session("anna", "PC-A")  // S1
                                                          .Session("ben", "PC-B")   // S2
                                                          .Project("Annex")
                                                          .ProjectId("P-ANNEX")
                                                          .Member("anna")
                                                          .Session("anna", "PC-A")  // S3
                                                          .Build());
    signalClient_ = std::make_unique<OVCB::FDSignalClient>(OVCTest::ProjectLocation("anna", "Tower"));
    manager_ = std::make_unique<OVCTest::FakeProjectManager>(
        *signalClient_, "anna", "S1", IO::LocationFromPath(QN::UniString(CacheFolder().string())));
    members_ = std::make_unique<OVC::ProjectMembers>(*signalClient_, manager_.get());
    signalClient_->Attach(probe_);
    signalClient_->GetPresenceService().Attach(&probe_);
  }
  void TearDown() override {
    client_.reset();
    signalClient_->GetPresenceService().Detach(&probe_);
    signalClient_->Detach(probe_);
    members_.reset();
    manager_.reset();
    signalClient_.reset();
    world_.reset();
    QN::NamedSemaphore::SetFolder({});
    IO::fileSystem.SetSpecialLocationRoot(IO::Location());
    OVCTest::LibraryResourcesTest::TearDown();
  }

  std::filesystem::path CacheFolder() const { return temp_.Path() / "cache"; }
  std::filesystem::path InboxFile() const { return CacheFolder() / "Mails.dat"; }
  std::filesystem::path OutboxFile() const { return CacheFolder() / "Outbox.dat"; }
  ServerSim::World& World() { return **world_; }

  void Open() {
    client_ = std::make_unique<MailClient>(*signalClient_, manager_.get(), members_.get());
    client_->Attach(observer_);
  }
  // Sets the presence state and waits until the delivery thread has told it.
  void SetPresence(int32_t state) {
    const int before = probe_.states.load();
    signalClient_->GetPresenceService().SetState(state);
    ASSERT_TRUE(OVCTest::PollUntil([&] { return probe_.states.load() > before; }));
  }
  void Online() { SetPresence(OVCB::PresenceService::Online); }
  void Offline() { SetPresence(OVCB::PresenceService::Offline); }

  // ben sends a message to anna through the server (which signals anna's client); returns its id.
  QN::UniString BenSends(const char* body, ClientMail::Type::Value type = ClientMail::Type::Normal) {
    ClientMail mail;
    mail.SetId(QN::Guid::Generate().ToUniString());
    mail.SetBodyText(body);
    mail.SetType(type);
    mail.SetSender_("ben");
    mail.SetRecipientsLoginName({"anna"});
    Orvane::Protocol::Message message;
    EXPECT_EQ(mail.OrvaneMessageConvertFrom(message), 0);
    Orvane::Client::OrvaneClient ben("srv1", 5678, "ben", "pw", true);
    IdList failed;
    const int before = probe_.signals.load();
    EXPECT_TRUE(ben.SendMail("S2", {"anna"}, message, failed));
    EXPECT_TRUE(OVCTest::PollUntil([&] { return probe_.signals.load() > before; }));  // the signal is through
    return mail.GetId();
  }
  // The ids the server holds for `login`, with their read and historical flags.
  struct ServerFlags {
    bool read;
    bool historical;
  };
  std::map<QN::UniString, ServerFlags> OnServer(const char* login) {
    std::map<QN::UniString, ServerFlags> flags;
    World().Read([&](const ServerSim::State& state) {
      auto found = state.FindServer("srv1")->messages.find("P-TOWER");
      if (found == state.FindServer("srv1")->messages.end()) return;
      for (const ServerSim::StoredMessage& m : found->second) {
        if (m.readBy.contains(login)) flags[m.id] = {m.readBy.at(login), m.historical.at(login)};
      }
    });
    return flags;
  }
  std::vector<QN::UniString> InboxIds() const {
    std::vector<QN::UniString> ids;
    for (const auto& mail : client_->GetMails()) ids.push_back(mail->GetId());
    return ids;
  }
  std::vector<QN::UniString> InboxFileIds() const {
    std::vector<QN::UniString> ids;
    OVC::MailListFile::Read(IO::LocationFromPath(QN::UniString(InboxFile().string())),
                            [&](const ClientMail& mail) { ids.push_back(mail.GetId()); });
    return ids;
  }

  OVCTest::TempFolder temp_;
  std::unique_ptr<ServerSim::ScopedWorld> world_;
  std::unique_ptr<OVCB::FDSignalClient> signalClient_;
  std::unique_ptr<OVCTest::FakeProjectManager> manager_;
  std::unique_ptr<OVC::ProjectMembers> members_;
  DeliveryProbe probe_;
  ListObserver observer_;
  std::unique_ptr<MailClient> client_;
};

TEST_F(MailClientTest, AnInboxFileThatCouldNotBeReadIsKeptForTheNextClient) {
  ClientMail kept;
  kept.SetId(QN::Guid::Generate().ToUniString());
  kept.SetBodyText("marked here, not yet on the server");
  kept.SetSender_("ben");
  const IO::Location inbox = IO::LocationFromPath(QN::UniString(InboxFile().string()));
  ASSERT_EQ(OVC::MailListFile::Write(inbox, {&kept}), 0);
  const std::string before = OVCTest::ReadFileText(InboxFile());
  BenSends("new on the server");
  {
    OVCTest::UnreadableFile unreadable("Mails.dat");
    Open();
  }
  // The first merge fills the inbox from the server: the only message is the server's.
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return !observer_.news.empty(); }));
  EXPECT_EQ(InboxIds().size(), 1u);
  client_.reset();
  EXPECT_EQ(OVCTest::ReadFileText(InboxFile()), before);
  Open();
  EXPECT_EQ(InboxIds().front(), kept.GetId()) << "the next client reads the file";
}

// Another process of the user has the project open too and saved "Mails.dat" after this client last wrote it:
// with a read mark made there (not yet told to the server), a message this client has not fetched yet, and
// without a message it dropped. This client's next save keeps all that, with its own mark, and brings back
// nothing the other process dropped.
TEST_F(MailClientTest, AnInboxSaveKeepsWhatAnotherProcessSavedMeanwhile) {
  const QN::UniString first = BenSends("one");
  const QN::UniString second = BenSends("two");
  const QN::UniString third = BenSends("three");
  Open();
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return InboxFileIds().size() == 3; }));
  const IO::Location inbox = IO::LocationFromPath(QN::UniString(InboxFile().string()));
  std::vector<ClientMail> saved;
  ASSERT_EQ(OVC::MailListFile::Read(inbox, [&](const ClientMail& mail) { saved.push_back(mail); }), 0);
  saved[0].SetRead();
  saved[0].SetModify(/*modify=*/true);
  saved.pop_back();  // deleted from there; this client still holds it
  ClientMail later;
  later.SetId(QN::Guid::Generate().ToUniString());
  later.SetSender_("ben");
  saved.push_back(later);
  ASSERT_EQ(OVC::MailListFile::Write(inbox, {&saved[0], &saved[1], &saved[2]}), 0);

  client_->SetMailHistoricalMessage(*client_->GetMails()[1]);
  client_.reset();  // saves
  std::map<QN::UniString, ClientMail> onDisk;
  std::vector<QN::UniString> ids;
  OVC::MailListFile::Read(inbox, [&](const ClientMail& mail) {
    ids.push_back(mail.GetId());
    onDisk[mail.GetId()] = mail;
    if (mail.IsRead()) onDisk[mail.GetId()].SetRead();
  });
  EXPECT_EQ(ids, (std::vector<QN::UniString>{first, second, later.GetId()}));
  EXPECT_TRUE(onDisk[first].IsRead());
  EXPECT_TRUE(onDisk[first].IsModify()) << "the server must still hear of the other process's mark";
  EXPECT_TRUE(onDisk[second].IsHistorical());
  EXPECT_FALSE(onDisk.contains(third));
}

// Each save of "Mails.dat" holds the file's inter-process lock, as the outbox's saves do: while another process
// holds it past the bound, the save waits that long, logs it and saves the merged list without it.
TEST_F(MailClientTest, AnInboxSaveWaitsForTheFilesLockOfAnotherProcess) {
  const QN::UniString fromBen = BenSends("one");
  Open();
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return InboxFileIds().size() == 1; }));
  QN::NamedSemaphore holder(OVC::MailListFileLock::NameOf(IO::LocationFromPath(QN::UniString(InboxFile().string()))));
  ASSERT_TRUE(holder.Acquire());
  QN::TestClock::SetScale(1000);  // the bound passes in a moment of real time
  const QN::ScopeExit resetClock([] { QN::TestClock::Reset(); });
  const OVCTest::ScopedLogCapture log;
  client_->SetMailReadMessage(*client_->GetMails()[0]);
  const int64_t before = QN::Clock::SteadyMillis();
  client_.reset();  // saves
  EXPECT_GE(QN::Clock::SteadyMillis() - before, Orvane::Server::Configurator::Core::ConfiguratorAgent::kLockWaitMs);
  EXPECT_TRUE(log.Contains("could not be taken"));
  EXPECT_TRUE(log.Contains(InboxFile().string()));
  EXPECT_EQ(InboxFileIds(), std::vector<QN::UniString>{fromBen});
}

// "Mails.dat" was emptied or removed after this client read it (a disk fault, a cleaned cache): what the save's
// read no longer finds was lost, not dropped by another process, so the save keeps every message the client
// holds, with the read mark the server has not heard of yet.
TEST_F(MailClientTest, AnInboxFileDamagedAfterTheClientReadItCostsNoneOfItsMessages) {
  struct Case {
    const char* name;
    std::function<void()> damage;
  };
  const std::vector<Case> cases = {
      {"no bytes", [&] { OVCTest::WriteFileText(InboxFile(), ""); }},
      {"the file removed", [&] { std::filesystem::remove(InboxFile()); }},
  };
  const QN::UniString first = BenSends("one");
  const QN::UniString second = BenSends("two");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(InboxFile());
    Open();
    ASSERT_TRUE(OVCTest::PumpUntil([&] { return InboxFileIds().size() == 2; }));
    client_->SetMailReadMessage(*client_->GetMails()[1]);
    c.damage();
    client_.reset();  // saves
    std::vector<QN::UniString> ids;
    std::vector<bool> read;
    OVC::MailListFile::Read(IO::LocationFromPath(QN::UniString(InboxFile().string())), [&](const ClientMail& mail) {
      ids.push_back(mail.GetId());
      read.push_back(mail.IsRead() && mail.IsModify());
    });
    EXPECT_EQ(ids, (std::vector<QN::UniString>{first, second}));
    EXPECT_EQ(read, (std::vector<bool>{false, true}));
  }
}

// An action of a kind a later release registers, which this process cannot read.
class LaterKindAction : public OVC::DummyAction {
 public:
  LaterKindAction() { SetId("Test.LaterKind"); }
};

// A message in "Mails.dat" that this process cannot read (another release's, with the project open there too)
// outlives this client's saves: that release still holds it and would take its absence for a deletion.
TEST_F(MailClientTest, AnInboxRecordThisProcessCannotReadOutlivesItsSaves) {
  const auto newLater = [] { return OVC::MailActionRef(new LaterKindAction()); };
  const IO::Location inbox = IO::LocationFromPath(QN::UniString(InboxFile().string()));
  {
    const OVC::MailActionDescriptor kind(newLater, "Test.LaterKind");
    ClientMail later;
    later.SetId("M-LATER");
    later.SetSender_("ben");
    later.SetActionList({newLater()});
    ASSERT_EQ(OVC::MailListFile::Write(inbox, {&later}), 0);
  }
  const QN::UniString fromBen = BenSends("one");
  Open();
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return InboxFileIds() == std::vector<QN::UniString>{fromBen}; }));
  client_.reset();  // saves again
  const OVC::MailActionDescriptor kind(newLater, "Test.LaterKind");
  EXPECT_EQ(InboxFileIds(), (std::vector<QN::UniString>{fromBen, "M-LATER"}));
}

TEST_F(MailClientTest, TheFirstStartAsksFromTimeZeroAndAnnouncesEverythingWithReasonOne) {
  const QN::UniString first = BenSends("one");
  const QN::UniString second = BenSends("two");
  Open();
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return !observer_.news.empty(); }));
  ASSERT_EQ(observer_.news.size(), 1u);
  EXPECT_EQ(observer_.news[0].reason, Reason::FirstOrAfterDelete);
  EXPECT_EQ(observer_.news[0].ids, (std::vector<QN::UniString>{first, second}));
  EXPECT_EQ(World().FindCalls("srv1", "GetMails")[0].arguments[1], QN::UniString("0"));
  EXPECT_EQ(observer_.listChanges, 1) << "the list changed once, after the news";
  EXPECT_EQ(InboxFileIds(), (std::vector<QN::UniString>{first, second}));
  EXPECT_THROW(MailClient(*signalClient_, manager_.get(), members_.get()), QN::PreconditionException);
}

// Road 2: another member sends; the server's signal reaches this client on its delivery thread; the inbox,
// "Mails.dat" and the observers on the message loop see the message with the sender the server recorded.
TEST_F(MailClientTest, AMessageFromAnotherMemberArrivesThroughTheSignal) {
  LoopObserver loopObserver;
  Open();
  client_->Attach(loopObserver);
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return World().CountCalls("srv1", "GetMailHistorical") == 1; }));

  ClientMail forged;  // its header names anna as sender; the server knows better
  forged.SetId("M-FORGED");
  forged.SetBodyText("hello");
  forged.SetSender_("anna");
  Orvane::Protocol::Message message;
  forged.OrvaneMessageConvertFrom(message);
  IdList failed;
  Orvane::Client::OrvaneClient("srv1", 5678, "ben", "pw", true).SendMail("S2", {"anna"}, message, failed);

  ASSERT_TRUE(OVCTest::PumpUntil([&] { return !observer_.news.empty() && loopObserver.delivered > 0; }));
  EXPECT_EQ(observer_.news[0].reason, Reason::ServerSignal);
  MailClient::MailRef mail;
  ASSERT_TRUE(client_->GetMail("M-FORGED", mail));
  EXPECT_EQ(mail->GetSender(), "ben");
  EXPECT_EQ(InboxFileIds(), std::vector<QN::UniString>{"M-FORGED"});
  client_->Detach(loopObserver);
}

// A merge still in the loop when its client goes must not reach the client of the next project.
TEST_F(MailClientTest, AMergeLeftInTheLoopDoesNotReachTheNextProjectsClient) {
  BenSends("for the tower");
  Open();
  ASSERT_TRUE(OVCTest::PollUntil([&] { return World().CountCalls("srv1", "GetMailHistorical") == 1; }));
  client_.reset();  // waits for the worker: the tower's merge is in the loop now

  const std::filesystem::path annexCache = temp_.Path() / "annex";
  std::filesystem::create_directories(annexCache);
  ClientMail annexMail;
  annexMail.SetId("M-ANNEX");
  annexMail.SetBodyText("kept from the last session of the annex");
  annexMail.SetSender_("anna");
  const IO::Location annexInbox = IO::LocationFromPath(QN::UniString((annexCache / "Mails.dat").string()));
  ASSERT_EQ(OVC::MailListFile::Write(annexInbox, {&annexMail}), 0);
  OVCB::FDSignalClient annexSignal(OVCTest::ProjectLocation("anna", "Annex"));
  OVCTest::FakeProjectManager annexManager(annexSignal, "anna", "S3",
                                           IO::LocationFromPath(QN::UniString(annexCache.string())));
  auto held = World().Hold("srv1", "GetMails");  // the annex's own refresh waits
  {
    MailClient annex(annexSignal, &annexManager, members_.get());
    ListObserver annexObserver;
    annex.Attach(annexObserver);
    for (int i = 0; i < 5; ++i) QN::MessageLoop::GetInstance().Pump();
    std::vector<QN::UniString> ids;
    for (const auto& mail : annex.GetMails()) ids.push_back(mail->GetId());
    EXPECT_EQ(ids, std::vector<QN::UniString>{"M-ANNEX"}) << "the tower's messages in the annex";
    EXPECT_TRUE(annexObserver.news.empty());
    std::vector<QN::UniString> fileIds;
    OVC::MailListFile::Read(annexInbox, [&](const ClientMail& mail) { fileIds.push_back(mail.GetId()); });
    EXPECT_EQ(fileIds, std::vector<QN::UniString>{"M-ANNEX"});
    held->Open();
  }
}

// A list-changed notice still in the loop when its client goes reaches nobody.
TEST_F(MailClientTest, AListChangedTaskAfterItsClientWasDestroyedCallsNothing) {
  LoopObserver loopObserver;
  BenSends("one");
  Open();
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return client_->GetMails().GetSize() == 1; }));
  client_->Attach(loopObserver);
  client_->SetMailReadMessage(*client_->GetMails()[0]);  // queues the notice
  client_->Detach(loopObserver);
  client_.reset();
  QN::MessageLoop::GetInstance().Pump();
  EXPECT_EQ(loopObserver.delivered, 0);
}

TEST_F(MailClientTest, DeletedOnTheServerLeavesTheInboxAtTheRefreshAfterTheDelete) {
  const QN::UniString first = BenSends("one");
  const QN::UniString second = BenSends("two");
  Open();
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return client_->GetMails().GetSize() == 2; }));
  ResultObserver results;
  client_->DeleteMails({first, second, "unknown"}, &results);
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return client_->GetMails().IsEmpty(); }));
  ASSERT_EQ(results.Deletes().size(), 1u);
  EXPECT_EQ(results.Deletes()[0].ids, (IdList{first, second}));
  EXPECT_EQ(results.Deletes()[0].error, 0);
  EXPECT_TRUE(InboxFileIds().empty()) << "Mails.dat is rewritten";
  EXPECT_TRUE(std::filesystem::exists(InboxFile()));

  VX::Testing::ExpectAlert(31041, 1);
  World().Inject(ServerSim::Fault::On("srv1", "DeleteMail").Unreachable());
  client_->DeleteMail("any", &results);
  // The alert is posted to this thread before the worker reports to the observer: wait for both.
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return !VX::Testing::GetAlerts().empty() && results.Deletes().size() == 2; }));
  EXPECT_EQ(results.Deletes()[1].error, -7003);
}

// Local marks: the sixth change writes "Mails.dat"; a change of a flag already set counts nothing; the
// server hears of the marks at the next merge.
TEST_F(MailClientTest, SixLocalMarksMakeOneWriteAndTheNextMergeTellsTheServer) {
  std::vector<QN::UniString> ids;
  for (const char* body : {"1", "2", "3", "4", "5", "6"}) ids.push_back(BenSends(body));
  Open();
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return client_->GetMails().GetSize() == 6; }));
  std::filesystem::remove(InboxFile());
  const int changesBefore = observer_.listChanges;
  for (size_t i = 0; i < 5; ++i) client_->SetMailReadMessage(*client_->GetMails()[i]);
  client_->SetMailReadMessage(*client_->GetMails()[0]);  // read already: not counted
  EXPECT_FALSE(std::filesystem::exists(InboxFile()));
  client_->SetMailHistoricalMessage(*client_->GetMails()[5]);
  EXPECT_TRUE(std::filesystem::exists(InboxFile())) << "written at the sixth change";
  EXPECT_EQ(observer_.listChanges, changesBefore + 6);

  World().RaiseSignal("srv1", "P-TOWER", ServerSim::Signal::NewMail);
  ASSERT_TRUE(OVCTest::PumpUntil([&] {
    auto flags = OnServer("anna");
    return flags[ids[4]].read && flags[ids[5]].historical;
  }));
  EXPECT_FALSE(OnServer("anna")[ids[5]].read);
  for (const auto& mail : client_->GetMails()) EXPECT_FALSE(mail->IsModify());
}

TEST_F(MailClientTest, LogOutMarksEveryOpenMessageOnTheServerOrShowsTheAlertAndStaysLoggedIn) {
  BenSends("one");
  BenSends("two");
  Open();
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return client_->GetMails().GetSize() == 2; }));

  VX::Testing::ExpectAlert(31049, 1);
  World().Inject(ServerSim::Fault::On("srv1", "Connect").Unreachable());
  client_->SynchronizeLogOut();
  EXPECT_EQ(VX::Testing::GetAlerts().size(), 1u);
  EXPECT_FALSE(client_->IsLogOut());

  client_->SynchronizeLogOut();
  EXPECT_TRUE(client_->IsLogOut());
  for (const auto& [id, flags] : OnServer("anna")) EXPECT_TRUE(flags.historical) << id.ToUtf8();
}

// Requests from a member who left are closed on the server; ordinary messages from them are not.
TEST_F(MailClientTest, RequestsOfAMemberWhoLeftAreClosedOnTheServer) {
  const QN::UniString request = BenSends("may I?", ClientMail::Type::Request);
  const QN::UniString normal = BenSends("hello");
  Open();
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return client_->GetMails().GetSize() == 2; }));
  using Members = OVC::ProjectMembers;
  members_->RefreshProjectMembers(QN::MakeCounted<Members::Members>(), QN::MakeCounted<Members::Photos>(),
                                  QN::MakeCounted<Members::Sessions>(), QN::MakeCounted<Members::SessionIds>());
  members_->NotifyObservers();
  ASSERT_TRUE(OVCTest::PollUntil([&] { return OnServer("anna")[request].historical; }));
  EXPECT_FALSE(OnServer("anna")[normal].historical);
}

TEST_F(MailClientTest, MessagesSentWhileOfflineWaitInTheOutboxUntilPresenceIsOnline) {
  class OutboxCounter : public OVC::OutboxObserver {
   public:
    ~OutboxCounter() override { DetachFromAllSources(); }
    int changes = 0;

   protected:
    void _OutboxChanged(VM) override { ++changes; }
  } outboxObserver;
  Open();
  client_->AttachOutbox(outboxObserver);
  ClientMail mail;
  mail.SetBodyText("later");
  client_->SendMail({"ben"}, mail, nullptr);
  EXPECT_EQ(mail.GetSender(), "anna");
  EXPECT_EQ(client_->GetOutboxMails().GetSize(), 1u);
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return outboxObserver.changes == 1; }));
  EXPECT_TRUE(OnServer("ben").empty());

  Online();
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return OnServer("ben").size() == 1 && outboxObserver.changes == 2; }));
  EXPECT_EQ(client_->GetOutboxMails().GetSize(), 0u);
  std::vector<QN::UniString> onDisk;
  OVC::MailListFile::Read(IO::LocationFromPath(QN::UniString(OutboxFile().string())),
                          [&](const ClientMail& m) { onDisk.push_back(m.GetId()); });
  EXPECT_TRUE(onDisk.empty());
  client_->DetachOutbox(outboxObserver);
}

TEST_F(MailClientTest, EachMessageSentIsReportedWithItsOwnFailedList) {
  Online();
  Open();
  ResultObserver results;
  for (const char* body : {"a", "b", "c"}) {
    ClientMail mail;
    mail.SetBodyText(body);
    client_->SendMail({"ben", "carl"}, mail, &results);
  }
  ASSERT_TRUE(OVCTest::PollUntil([&] { return results.Sends().size() == 3; }));
  for (const ResultObserver::Result& result : results.Sends()) {
    EXPECT_TRUE(result.ids.IsEmpty());
    EXPECT_EQ(result.error, 0);
  }
  EXPECT_EQ(results.Sends()[2].body, "c");
  EXPECT_EQ(OnServer("carl").size(), 3u);
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return client_->GetOutboxMails().IsEmpty(); }));
}

// Send failures keep the message in the outbox and show dialog 32028 once per failure, until the user ticks
// "Do not show again!"; a message that cannot be converted is reported once and passed over.
TEST_F(MailClientTest, FailedSendsKeepTheMessageAndReportThroughTheDialog) {
  Online();
  Open();
  int dialogs = 0;
  auto answer = [&](bool doNotShowAgain) {
    VX::Testing::OnDialog(OVC::ErrorMailSendingDialog::kDialogId, [&, doNotShowAgain](VX::Testing::DialogDriver& d) {
      ++dialogs;
      if (doNotShowAgain) d.Check(OVC::ErrorMailSendingDialog::kDoNotShowAgainCheck);
      d.Click(OVC::ErrorMailSendingDialog::kOkButton);
    });
  };
  ResultObserver results;

  // The server answers false and names a recipient who may not use the project: the others have the message,
  // so it leaves the outbox and the result names whom it missed; a retry could never reach them.
  ClientMail partly;
  partly.SetBodyText("partly");
  client_->SendMail({"ghost", "carl"}, partly, &results);
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return results.Sends().size() == 1; }));
  ASSERT_EQ(results.Sends()[0].ids.GetSize(), 1u);
  EXPECT_EQ(results.Sends()[0].ids[0], "ghost");
  EXPECT_EQ(OnServer("carl").size(), 1u);
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return client_->GetOutboxMails().IsEmpty(); }));
  EXPECT_EQ(dialogs, 0);

  // A message that cannot be converted stays, is reported once, and the one behind it is sent.
  answer(false);
  ClientMail unconvertible;
  unconvertible.SetBodyText("unconvertible");
  unconvertible.SetActionList({OVC::MailActionRef(new UnwritableAction())});
  ClientMail behind;
  behind.SetBodyText("behind");
  Offline();
  client_->SendMail({"ben"}, unconvertible, &results);
  client_->SendMail({"ben"}, behind, &results);
  Online();
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return dialogs == 1 && client_->GetOutboxMails().GetSize() == 1; }));
  EXPECT_EQ(OnServer("ben").size(), 1u);
  EXPECT_EQ(client_->GetOutboxMails()[0]->GetBodyText(), "unconvertible");
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return dialogs == 1 && OnServer("ben").size() == 1; }))
      << dialogs << " " << OnServer("ben").size() << " " << client_->GetOutboxMails().GetSize() << " "
      << World().CountCalls("srv1", "SendMail");

  // A server that cannot be reached: the dialog once more, now switched off, and never again.
  answer(true);
  World().Inject(ServerSim::Fault::On("srv1", "SendMail").Unreachable().Times(2));
  ClientMail unreachable;
  unreachable.SetBodyText("unreachable");
  client_->SendMail({"ben"}, unreachable, &results);
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return dialogs == 2; }));
  EXPECT_FALSE(Orvane::Server::ManagementTool::GUI::OrvaneInfo().ShowMailSendErrorDialog()) << "saved at once";
  ClientMail again;
  again.SetBodyText("again");
  client_->SendMail({"ben"}, again, &results);
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return World().CountCalls("srv1", "SendMail") == 4; }));
  // The failed messages wait for the next run: presence coming online again starts it.
  Offline();
  Online();
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return client_->GetOutboxMails().GetSize() == 1; }));
  EXPECT_EQ(OnServer("ben").size(), 3u);
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(client_->GetOutboxMails()[0]->GetBodyText(), "unconvertible") << "only it is left";
}

// Presence comes online again while a failing run still holds the send claim: the run, ending, starts the
// next one, so the message does not wait for another message or presence change.
TEST_F(MailClientTest, PresenceComingOnlineDuringAFailingRunStartsTheNextRun) {
  Online();
  Open();
  int dialogs = 0;
  VX::Testing::OnDialog(OVC::ErrorMailSendingDialog::kDialogId, [&](VX::Testing::DialogDriver& d) {
    ++dialogs;
    d.Click(OVC::ErrorMailSendingDialog::kOkButton);
  });
  auto gate = std::make_shared<ServerSim::Gate>();
  World().Inject(ServerSim::Fault::On("srv1", "SendMail").Hold(gate).Unreachable());
  ClientMail mail;
  mail.SetBodyText("late");
  client_->SendMail({"ben"}, mail, nullptr);
  gate->WaitForArrivals();
  Offline();
  Online();  // the run still holds the claim
  gate->Open();
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return client_->GetOutboxMails().IsEmpty(); }));
  EXPECT_EQ(OnServer("ben").size(), 1u);
  EXPECT_EQ(World().CountCalls("srv1", "SendMail"), 2u);
  EXPECT_TRUE(OVCTest::PumpUntil([&] { return dialogs == 1; })) << "the failure is still reported";
}

// The process dies after the server took a message but before the outbox was saved: the next start sends it
// again under the same id, and the recipient has it once.
TEST_F(MailClientTest, AMessageSentAgainAfterACrashReachesTheRecipientOnce) {
  Open();
  ClientMail mail;
  mail.SetBodyText("once");
  client_->SendMail({"ben"}, mail, nullptr);
  const std::string beforeTheAnswer = OVCTest::ReadFileText(OutboxFile());
  Online();
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return client_->GetOutboxMails().IsEmpty(); }));
  client_.reset();
  OVCTest::WriteFileText(OutboxFile(), beforeTheAnswer);

  Open();
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return client_->GetOutboxMails().IsEmpty(); }));
  EXPECT_EQ(World().CountCalls("srv1", "SendMail"), 2u);
  EXPECT_EQ(OnServer("ben").size(), 1u);
}

// Two members of the interface send during one run: each hears of its own message, and only of it, whichever
// run sends it; a requester that went meanwhile hears nothing.
TEST_F(MailClientTest, EveryRequesterHearsOfItsOwnMessageOnly) {
  Online();
  Open();
  auto gate = World().Hold("srv1", "SendMail");
  ResultObserver first;
  ResultObserver second;
  auto gone = std::make_unique<ResultObserver>();
  ClientMail a;
  a.SetBodyText("a");
  client_->SendMail({"ben"}, a, &first);
  gate->WaitForArrivals();  // the run holds the claim: the next messages join it
  ClientMail b;
  b.SetBodyText("b");
  client_->SendMail({"ben"}, b, &second);
  ClientMail c;
  c.SetBodyText("c");
  client_->SendMail({"ben"}, c, gone.get());
  gone.reset();
  ClientMail d;
  d.SetBodyText("d");
  client_->SendMail({"ben"}, d, nullptr);
  gate->Open();
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return client_->GetOutboxMails().IsEmpty(); }));
  ASSERT_EQ(first.Sends().size(), 1u);
  EXPECT_EQ(first.Sends()[0].body, "a");
  ASSERT_EQ(second.Sends().size(), 1u);
  EXPECT_EQ(second.Sends()[0].body, "b");
  EXPECT_EQ(OnServer("ben").size(), 4u);
}

// Offline, a send asks the server for nothing: an unreachable server shows no dialog, neither for a new
// message nor for what "Outbox.dat" kept, and the messages wait in the outbox.
TEST_F(MailClientTest, SendingOfflineIsQuietAndKeepsTheMessage) {
  // Dialog 32028 has no script: in the driver's strict mode it would fail the test.
  World().Inject(ServerSim::Fault::On("srv1", "Connect").Always().Unreachable());
  // A delete queued behind the run ends after it (one worker); it fails too, with its own alert.
  auto throughTheWorker = [&] {
    ResultObserver fence;
    const size_t alerts = VX::Testing::GetAlerts().size();
    VX::Testing::ExpectAlert(31041, 1);
    client_->DeleteMail("none", &fence);
    ASSERT_TRUE(
        OVCTest::PumpUntil([&] { return fence.Deletes().size() == 1 && VX::Testing::GetAlerts().size() > alerts; }));
    QN::MessageLoop::GetInstance().Pump();
  };
  Offline();
  Open();
  ClientMail mail;
  mail.SetBodyText("later");
  client_->SendMail({"ben"}, mail, nullptr);
  throughTheWorker();
  client_.reset();
  Open();  // starts a run for what "Outbox.dat" kept
  throughTheWorker();
  EXPECT_EQ(client_->GetOutboxMails().GetSize(), 1u);
}

// A message the user read and sends on reaches its recipients unread.
TEST_F(MailClientTest, TheOutboxCopyOfAReadMessageIsUnread) {
  Open();
  ClientMail mail;
  mail.SetBodyText("forwarded");
  mail.SetRead();
  client_->SendMail({"ben"}, mail, nullptr);
  ASSERT_EQ(client_->GetOutboxMails().GetSize(), 1u);
  EXPECT_FALSE(client_->GetOutboxMails()[0]->IsRead());
  EXPECT_TRUE(mail.IsRead()) << "the caller's message is left as it was";
}

// An action kind whose record reader fails with an exception the message list file does not expect.
class ThrowingAction : public OVC::MailAction {
 public:
  ThrowingAction() { SetId("Throwing"); }
  void Serialize(QN::OChannelX&) override {}
  void Deserialize(QN::IChannelX&) override {}
  int32_t Write(QN::OChannel&) const override { return 0; }
  int32_t Read(QN::IChannel&) override { throw std::runtime_error("unreadable"); }
  void GetActionItems(ClientMail&, ActionItems&) override {}
};

// A client whose construction throws after it claimed the live slot leaves no claim, observer or task behind:
// the next client starts.
TEST_F(MailClientTest, AClientWhoseConstructionThrowsLeavesNoRegistration) {
  const OVC::MailActionDescriptor kind([] { return OVC::MailActionRef(new ThrowingAction()); }, "Throwing");
  ClientMail stored;
  stored.SetId("M-STORED");
  stored.SetActionList({OVC::MailActionRef(new ThrowingAction())});
  ASSERT_EQ(OVC::MailListFile::Write(IO::LocationFromPath(QN::UniString(InboxFile().string())), {&stored}), 0);
  EXPECT_THROW(Open(), std::runtime_error);
  EXPECT_EQ(MailClient::m_instance.load(), nullptr);
  std::filesystem::remove(InboxFile());
  BenSends("after");
  Open();
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return client_->GetMails().GetSize() == 1; }));
}

// The log-out's server call runs behind the waiting dialog: while the server holds it, the dialog shows and
// this thread goes on pumping.
TEST_F(MailClientTest, LogOutWaitsBehindTheWaitingDialog) {
  BenSends("one");
  Open();
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return client_->GetMails().GetSize() == 1; }));
  QN::TestClock::SetScale(1000);  // the dialog's delay passes in a moment of real time
  const QN::ScopeExit resetClock([] { QN::TestClock::Reset(); });
  auto gate = World().Hold("srv1", "SetMailHistorical");
  std::atomic<bool> shown{false};
  VX::Testing::OnDialog(Orvane::Server::ManagementTool::GUI::AsyncTaskDialog::kDialogId,
                        [&](VX::Testing::DialogDriver&) { shown = true; });
  // Opens the gate once the dialog showed, or after the poll's cap when it never does.
  QN::Thread server(QN::RunnableTask::FromFunction([&] {
    gate->WaitForArrivals();
    OVCTest::PollUntil([&] { return shown.load(); });
    gate->Open();
  }));
  server.Start();
  client_->SynchronizeLogOut();
  server.Join();
  EXPECT_TRUE(shown.load());
  EXPECT_TRUE(client_->IsLogOut());
  for (const auto& [id, flags] : OnServer("anna")) EXPECT_TRUE(flags.historical) << id.ToUtf8();
}

// The user's own copies come back through the merge marked sent; a copy of an ordinary message is completed at
// once, a request is not, since its answer is still to come. (The management tool's form: its reader leaves
// the historical flag to the merge.)
TEST_F(MailClientTest, TheMergeCompletesTheUsersOwnCopiesButNotHisRequests) {
  Open();
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return World().CountCalls("srv1", "GetMailHistorical") == 1; }));
  Orvane::Client::OrvaneClient anna("srv1", 5678, "anna", "pw", true);
  std::map<QN::UniString, ClientMail::Type::Value> sent;
  for (const ClientMail::Type::Value type : {ClientMail::Type::Normal, ClientMail::Type::Request}) {
    ClientMail mail;
    mail.SetId(QN::Guid::Generate().ToUniString());
    mail.SetType(type);
    mail.SetSender_("anna");
    mail.SetRecipientsLoginName({"anna", "ben"});
    Orvane::Protocol::Message message;
    mail.ConvertToOrvaneMessage(message);
    IdList failed;
    ASSERT_TRUE(anna.SendMail("S1", {"anna", "ben"}, message, failed));  // her copy among them
    sent[mail.GetId()] = type;
  }
  World().RaiseSignal("srv1", "P-TOWER", ServerSim::Signal::NewMail);
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return client_->GetMails().GetSize() == 2; }));
  for (const auto& mail : client_->GetMails()) {
    const ClientMail::Type::Value type = sent.at(mail->GetId());
    SCOPED_TRACE(type);
    EXPECT_TRUE(mail->IsSent());
    EXPECT_EQ(mail->IsHistorical(), type == ClientMail::Type::Normal);
  }
}

}  // namespace
