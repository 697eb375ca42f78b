// The read-message palette. (A thread test file: the project's signal client delivers presence on its own
// thread, and the message client runs a worker.)

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <OVCTest/PollUntil.hpp>
#include <Orvane/Client/OrvaneClient.hpp>
#include <QN/Guid.hpp>
#include <QN/MessageLoop.hpp>
#include <ServerSim/Builder.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "Messaging/MailAction.hpp"
#include "Messaging/MailClient.hpp"
#include "Messaging/ReadMailPalette.hpp"
#include "Messaging/Runnable.hpp"
#include "Messaging/SendMailPalette.hpp"
#include "Messaging/SendMailPaletteManager.hpp"
#include "SendMailFormTestSupport.hpp"

namespace {

using OVC::ClientMail;
using OVC::ReadMailPalette;
using VX::Testing::DialogDriver;
using MailRef = ReadMailPalette::MailRef;

// A task that counts its runs, with an action type or as a plain runnable of another kind.
std::atomic<int> runs{0};
class TypedTask : public OV::Runnable {
 public:
  explicit TypedTask(uint32_t type) : OV::Runnable(type) {}
  void Run() override { ++runs; }
};
QN::RunnableTask Typed(uint32_t type) { return QN::RunnableTask(new TypedTask(type)); }
QN::RunnableTask Foreign() {
  return QN::RunnableTask::FromFunction([] { ++runs; });
}

// An action that offers the given buttons.
class ButtonsAction : public OVC::MailAction {
 public:
  explicit ButtonsAction(ActionItems items) : items_(std::move(items)) { SetId("Buttons"); }
  void Serialize(QN::OChannelX&) override {}
  void Deserialize(QN::IChannelX&) override {}
  int32_t Write(QN::OChannel&) const override { return 0; }
  int32_t Read(QN::IChannel&) override { return 0; }
  void GetActionItems(ClientMail&, ActionItems& items) override {
    for (const auto& item : items_) items.Push(item);
  }

 private:
  ActionItems items_;
};

OVC::MailActionRef OneButton(const char* label, QN::RunnableTask task) {
  OVC::MailAction::ActionItems items;
  items.Push({QN::UniString(label), std::move(task)});
  return OVC::MailActionRef(new ButtonsAction(std::move(items)));
}

// A received message from ben.
MailRef FromBen(const char* body) {
  MailRef mail = QN::MakeRef<ClientMail>();
  mail->SetId(QN::Guid::Generate().ToUniString());
  mail->SetSender_("ben");
  mail->SetSenderFullName_("Ben Holt");
  mail->SetBodyText(body);
  return mail;
}

// Counts the presence deliveries; attached after the palette, so a delivery it saw has passed the palette.
class PresenceProbe : public OVCB::PresenceServiceObserver {
 public:
  std::atomic<int> states{0};

 protected:
  void _ServiceStateChanged(VM, int32_t) override { ++states; }
};

class ReadMailPaletteTest : public OVCTest::SendMailFormTest {
 protected:
  void SetUp() override {
    OVCTest::SendMailFormTest::SetUp();
    runs = 0;
    SetMembers({{"anna", "Anna Berg"}, {"ben", "Ben Holt"}});
    world_ = OVCTest::MakeTowerOfAnnaAndBen();
  }
  void TearDown() override {
    ReadMailPalette::Destroy(true);
    ReadMailPalette::SetActionEnabled(true);
    OVC::SendMailPaletteManager::CloseAllSendMailPalettes();
    QN::MessageLoop::GetInstance().Pump();  // the disposer deletes closed palettes
    if (probeAttached_) Presence().Detach(&probe_);
    client_.reset();
    world_.reset();
    OVCTest::SendMailFormTest::TearDown();
  }

  void StartClient() { client_ = std::make_unique<OVC::MailClient>(signalClient_, &manager_, &members_); }

  ReadMailPalette* Open(MailRef mail, const char* recipients = "") {
    if (!client_) StartClient();
    EXPECT_TRUE(ReadMailPalette::Open(std::move(mail), client_.get(), recipients, &members_, &signalClient_));
    ReadMailPalette* palette = ReadMailPalette::GetCommandPalette();
    EXPECT_NE(palette, nullptr);
    AttachProbeLast();
    return palette;
  }

  // Sets the project's presence and waits until the delivery thread has passed it to the palette (which
  // then still has to run the change on this thread).
  void DeliverPresence(int32_t state) {
    AttachProbeLast();
    const int before = probe_.states.load();
    Presence().SetState(state);
    ASSERT_TRUE(OVCTest::PollUntil([&] { return probe_.states.load() > before; }));
  }
  // Observers hear a change in the order they were attached: the probe goes after every palette opened so
  // far, so that once it has heard a change, the palettes have posted theirs.
  void AttachProbeLast() {
    if (probeAttached_) Presence().Detach(&probe_);
    Presence().Attach(&probe_);
    probeAttached_ = true;
  }
  void GoOnline() {
    DeliverPresence(OVCB::PresenceService::Online);
    QN::MessageLoop::GetInstance().Pump();
  }

  std::unique_ptr<ServerSim::ScopedWorld> world_;
  std::unique_ptr<OVC::MailClient> client_;
  PresenceProbe probe_;
  bool probeAttached_ = false;
};

TEST_F(ReadMailPaletteTest, OpeningAgainShowsTheNewMessageInTheSamePalette) {
  ReadMailPalette* first = Open(FromBen("Roof plan attached"));
  EXPECT_TRUE(ReadMailPalette::IsExist());
  MailRef second = FromBen("Facade is done");
  second->SetSender_("zoe");  // not a member: the header's name is all there is
  second->SetSenderFullName_("Zoe Lind");
  OVC::ProjectMembers unused(signalClient_, &manager_);
  ASSERT_TRUE(ReadMailPalette::Open(second, client_.get(), "", &unused, nullptr));
  EXPECT_EQ(ReadMailPalette::GetCommandPalette(), first);
  DialogDriver d(*first);
  EXPECT_EQ(d.Text(ReadMailPalette::kBodyEdit), QN::UniString("Facade is done"));
  EXPECT_EQ(d.Text(ReadMailPalette::kNameText), QN::UniString("Zoe Lind"));
}

// A member may keep his login and write anyone's name into the header: the palette shows his own.
TEST_F(ReadMailPaletteTest, AMembersMessageShowsTheMembersOwnName) {
  MailRef mail = FromBen("Approved.");
  mail->SetSenderFullName_("Anna Berg");
  DialogDriver d(*Open(mail));
  EXPECT_EQ(d.Text(ReadMailPalette::kNameText), QN::UniString("Ben Holt"));
}

// A project closed while its palette waits for the disposer: the palette's end touches neither the signal
// client that went nor its presence service (AddressSanitizer watches), and a reply is no longer offered.
TEST_F(ReadMailPaletteTest, TheSignalClientMayGoBeforeThePalette) {
  StartClient();
  GoOnline();
  auto signalClient = std::make_unique<OVCB::FDSignalClient>(OVCTest::ProjectLocation("anna", "Tower"));
  ASSERT_TRUE(ReadMailPalette::Open(FromBen("bye"), client_.get(), "", &members_, signalClient.get()));
  ReadMailPalette* palette = ReadMailPalette::GetCommandPalette();
  ASSERT_NE(palette, nullptr);
  signalClient.reset();
  DialogDriver(*palette).Click(ReadMailPalette::kReplyButton);
  EXPECT_EQ(VX::Testing::FindOpenPanel(OVC::SendMailPalette::kDialogId), nullptr);
  ReadMailPalette::Destroy(true);
}

TEST_F(ReadMailPaletteTest, ReceivedAndSentMessagesShowTheirSideAndImportance) {
  struct Case {
    const char* name;
    bool sent;
    bool out;
    ClientMail::Importance::Value importance;
    const char* label;
    const char* shownName;
    const char* title;
    bool reply;
    bool mark;
  };
  const std::vector<Case> cases = {
      {"received", false, false, ClientMail::Importance::High, "From:", "Ben Holt", "Received Message", true, true},
      {"received, medium", false, false, ClientMail::Importance::Medium, "From:", "Ben Holt", "Received Message", true,
       false},
      {"sent", true, false, ClientMail::Importance::Low, "To:", "Anna Berg; Carl", "Sent Message", false, false},
      {"out", false, true, ClientMail::Importance::High, "To:", "Anna Berg; Carl", "Sent Message", false, true},
  };
  StartClient();
  GoOnline();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MailRef mail = FromBen("text");
    mail->SetSent(c.sent);
    mail->SetOut(c.out);
    mail->SetImportance(c.importance);
    DialogDriver d(*Open(mail, "Anna Berg; Carl"));
    EXPECT_EQ(d.Text(ReadMailPalette::kFromLabel), QN::UniString(c.label));
    EXPECT_EQ(d.Text(ReadMailPalette::kNameText), QN::UniString(c.shownName));
    EXPECT_EQ(d.Title(), QN::UniString(c.title));
    EXPECT_EQ(d.IsEnabled(ReadMailPalette::kReplyButton), c.reply);
    EXPECT_EQ(d.IsVisible(ReadMailPalette::kHighImportanceMark), c.mark);
  }
}

TEST_F(ReadMailPaletteTest, OfflineOnlyMoveToCompletedStaysEnabled) {
  struct Case {
    const char* name;
    bool historical;
    bool out;
    const char* completeText;
    bool complete;
  };
  const std::vector<Case> cases = {
      {"received", false, false, "Move to Completed", true},
      {"completed", true, false, "Delete", false},
      {"out", false, true, "Move to Completed", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MailRef mail = FromBen("text");
    if (c.historical) mail->SetHistorical();
    mail->SetOut(c.out);
    DialogDriver d(*Open(mail));
    EXPECT_FALSE(d.IsEnabled(ReadMailPalette::kReplyButton));
    EXPECT_FALSE(d.IsEnabled(ReadMailPalette::kDeleteMenu));
    EXPECT_EQ(d.Text(ReadMailPalette::kCompleteButton), QN::UniString(c.completeText));
    EXPECT_EQ(d.IsEnabled(ReadMailPalette::kCompleteButton), c.complete);
  }
  ASSERT_EQ(DialogDriver(*ReadMailPalette::GetCommandPalette()).MenuItems(ReadMailPalette::kDeleteMenu).size(), 1u);
  EXPECT_EQ(DialogDriver(*ReadMailPalette::GetCommandPalette()).MenuItems(ReadMailPalette::kDeleteMenu)[0].text,
            QN::UniString("Delete Message"));
}

// Presence comes on the delivery thread; the palette changes only when the user-interface thread runs it.
TEST_F(ReadMailPaletteTest, APresenceChangeReachesTheItemsOnlyOnTheUserInterfaceThread) {
  DialogDriver d(*Open(FromBen("text")));
  ASSERT_FALSE(d.IsEnabled(ReadMailPalette::kReplyButton));
  DeliverPresence(OVCB::PresenceService::Online);
  EXPECT_FALSE(d.IsEnabled(ReadMailPalette::kReplyButton)) << "not yet run on this thread";
  QN::MessageLoop::GetInstance().Pump();
  EXPECT_TRUE(d.IsEnabled(ReadMailPalette::kReplyButton));
  EXPECT_TRUE(d.IsEnabled(ReadMailPalette::kDeleteMenu));
  DeliverPresence(OVCB::PresenceService::Offline);
  QN::MessageLoop::GetInstance().Pump();
  EXPECT_FALSE(d.IsEnabled(ReadMailPalette::kReplyButton));
}

// A change still queued when the palette goes is dropped.
TEST_F(ReadMailPaletteTest, APresenceChangeQueuedForAGonePaletteIsDropped) {
  Open(FromBen("text"));
  DeliverPresence(OVCB::PresenceService::Online);
  ReadMailPalette::Destroy(true);
  QN::MessageLoop::GetInstance().Pump();
  EXPECT_EQ(ReadMailPalette::GetCommandPalette(), nullptr);
}

// The server refuses every delete here, so a delete that was asked for shows its alert (31041).
TEST_F(ReadMailPaletteTest, MoveToCompletedMarksTheMessageAndDeleteAsksTheServerForACompletedOne) {
  (**world_).Inject(ServerSim::Fault::On("srv1", "DeleteMail").Unreachable());
  StartClient();
  GoOnline();
  MailRef mail = FromBen("Roof plan attached");
  DialogDriver(*Open(mail)).Click(ReadMailPalette::kCompleteButton);
  EXPECT_TRUE(mail->IsHistorical());
  EXPECT_FALSE(ReadMailPalette::IsExist());
  EXPECT_EQ(ReadMailPalette::GetCommandPalette(), nullptr) << "a closed palette is not handed out";
  QN::MessageLoop::GetInstance().Pump();
  EXPECT_TRUE(VX::Testing::GetAlerts().empty()) << "completing deletes nothing";

  DialogDriver d(*Open(mail));
  EXPECT_EQ(d.Text(ReadMailPalette::kCompleteButton), QN::UniString("Delete"));
  VX::Testing::ExpectAlert(31041, 1);
  d.Click(ReadMailPalette::kCompleteButton);
  EXPECT_TRUE(OVCTest::PumpUntil([] { return !VX::Testing::GetAlerts().empty(); }));
  EXPECT_EQ(ReadMailPalette::GetCommandPalette(), nullptr);
}

TEST_F(ReadMailPaletteTest, ReplyToAMemberKeepsTheOriginalsThreadAndToALeaverAlerts) {
  struct Case {
    const char* name;
    const char* storedParent;  // "=": the message's own id
    const char* threadRoot;    // "=": the message's own id
  };
  const std::vector<Case> cases = {
      {"in a thread", "ROOT-1", "ROOT-1"},
      {"without a stored root", "", "="},
      {"the thread's first", "=", "="},
  };
  StartClient();
  GoOnline();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MailRef mail = FromBen("Can you check the stairs?");
    const QN::UniString own = mail->GetId();
    mail->SetParentMailId(std::string(c.storedParent) == "=" ? own : QN::UniString(c.storedParent));
    DialogDriver(*Open(mail)).Click(ReadMailPalette::kReplyButton);
    VX::Panel* send = VX::Testing::FindOpenPanel(OVC::SendMailPalette::kDialogId);
    ASSERT_NE(send, nullptr);
    // Offline now, so the reply waits in the outbox where it can be read.
    DeliverPresence(OVCB::PresenceService::Offline);
    QN::MessageLoop::GetInstance().Pump();
    const size_t before = client_->GetOutboxMails().GetSize();
    DialogDriver s(*send);
    s.SetText(8, "Done.");
    s.Click(1);
    ASSERT_EQ(client_->GetOutboxMails().GetSize(), before + 1);
    const ClientMail& reply = *client_->GetOutboxMails()[before];
    EXPECT_NE(reply.GetId(), own);
    EXPECT_EQ(reply.GetParentMailId(), std::string(c.threadRoot) == "=" ? own : QN::UniString(c.threadRoot));
    EXPECT_EQ(reply.GetRecipientsLoginName(), (ClientMail::LoginList{"ben"}));
    QN::MessageLoop::GetInstance().Pump();
    GoOnline();
    // Online again, the send task takes the reply out of the outbox on its own thread: the next case counts
    // the outbox only once it has.
    ASSERT_TRUE(OVCTest::PumpUntil([&] { return client_->GetOutboxMails().IsEmpty(); }));
  }

  MailRef fromLeaver = FromBen("Bye");
  fromLeaver->SetSender_("zoe");
  DialogDriver d(*Open(fromLeaver));
  VX::Testing::ExpectAlert(32024, 1);
  d.Click(ReadMailPalette::kReplyButton);
  EXPECT_EQ(VX::Testing::FindOpenPanel(OVC::SendMailPalette::kDialogId), nullptr);
  EXPECT_TRUE(ReadMailPalette::IsExist()) << "the palette stays open";
}

TEST_F(ReadMailPaletteTest, TheActionButtonOffersOnlyASingleActionsTask) {
  MailRef one = FromBen("Please take the roof");
  one->SetActionList({OneButton("Take Roof", Typed(1))});
  DialogDriver d(*Open(one));
  EXPECT_TRUE(d.IsVisible(ReadMailPalette::kActionButton));
  EXPECT_EQ(d.Text(ReadMailPalette::kActionButton), QN::UniString("Take Roof"));

  struct Case {
    const char* name;
    ClientMail::ActionList actions;
  };
  const std::vector<Case> hidden = {
      {"two actions", {OneButton("Take Roof", Typed(1)), OneButton("Take Wall", Typed(1))}},
      {"no action", {}},
      {"an action without buttons", {OVC::MailActionRef(new ButtonsAction({}))}},
  };
  for (const Case& c : hidden) {
    SCOPED_TRACE(c.name);
    Open(one);
    MailRef other = FromBen("Other");
    other->SetActionList(c.actions);
    Open(other);
    EXPECT_FALSE(d.IsVisible(ReadMailPalette::kActionButton));
  }
}

// Offline or on a completed message only tasks of action type 1 may run; a task of another kind counts as 0.
TEST_F(ReadMailPaletteTest, OfflineTheActionRunsOnlyForTypeOne) {
  struct Case {
    const char* name;
    QN::RunnableTask task;
    bool enabled;
  };
  const std::vector<Case> cases = {
      {"type 1", Typed(1), true},
      {"type 0", Typed(0), false},
      {"another kind of runnable", Foreign(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MailRef mail = FromBen("Please take the roof");
    mail->SetActionList({OneButton("Take Roof", c.task)});
    DialogDriver d(*Open(mail));
    EXPECT_EQ(d.IsEnabled(ReadMailPalette::kActionButton), c.enabled);
  }
  ReadMailPalette::SetActionEnabled(false);
  EXPECT_FALSE(DialogDriver(*ReadMailPalette::GetCommandPalette()).IsEnabled(ReadMailPalette::kActionButton));
  ReadMailPalette::SetActionEnabled(true);

  MailRef mail = FromBen("Please take the roof");
  mail->SetActionList({OneButton("Take Roof", Typed(1))});
  DialogDriver(*Open(mail)).Click(ReadMailPalette::kActionButton);
  EXPECT_EQ(runs.load(), 1);
  EXPECT_FALSE(ReadMailPalette::IsExist()) << "the action closes the palette";
}

TEST_F(ReadMailPaletteTest, AfterTheUserClosesItDestroyDoesNothingAndTheNextOpenBuildsAnew) {
  ReadMailPalette* first = Open(FromBen("one"));
  DialogDriver(*first).Click(ReadMailPalette::kCloseButton);
  EXPECT_FALSE(ReadMailPalette::IsExist());
  EXPECT_EQ(ReadMailPalette::GetCommandPalette(), nullptr);
  ReadMailPalette::Destroy(true);
  QN::MessageLoop::GetInstance().Pump();
  ReadMailPalette* second = Open(FromBen("two"));
  EXPECT_TRUE(second->IsVisible());
  EXPECT_EQ(DialogDriver(*second).Text(ReadMailPalette::kBodyEdit), QN::UniString("two"));
}

}  // namespace
