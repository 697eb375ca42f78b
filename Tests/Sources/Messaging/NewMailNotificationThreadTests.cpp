// The new-message notification on a message client that the server's signals refresh. (A thread test file:
// the signal client and the message client run threads of their own.)

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <type_traits>
#include <vector>

#include <Bubblix/BubbleService.hpp>
#include <IO/FileSystem.hpp>
#include <OVCTest/LibraryResourcesTest.hpp>
#include <OVCTest/TempFolder.hpp>
#include <Orvane/Client/OrvaneClient.hpp>
#include <QN/Guid.hpp>
#include <QN/MessageLoop.hpp>
#include <QN/NamedSemaphore.hpp>
#include <ServerSim/Builder.hpp>
#include <VX/Testing/Driver.hpp>

#include "Messaging/MailClient.hpp"
#include "Messaging/OVClientNewMailNotification.hpp"
#include "MessagingTestSupport.hpp"

namespace {

using OVC::ClientMail;
using OVC::OVClientNewMailNotification;
using Importance = ClientMail::Importance;

static_assert(!std::is_copy_constructible_v<OVClientNewMailNotification>);
static_assert(!std::is_copy_assignable_v<OVClientNewMailNotification>);

// Tower on srv1: anna (S1, whose client is notified) and ben (S2), who writes.
class NewMailNotificationTest : public OVCTest::LibraryResourcesTest {
 protected:
  void SetUp() override {
    OVCTest::LibraryResourcesTest::SetUp();
    IO::fileSystem.SetSpecialLocationRoot(IO::LocationFromPath(QN::UniString((temp_.Path() / "special").string())));
    QN::NamedSemaphore::SetFolder(temp_.Path() / "locks");
    std::filesystem::create_directories(temp_.Path() / "cache");
    world_ = OVCTest::MakeTowerOfAnnaAndBen();
    signalClient_ = std::make_unique<OVCB::FDSignalClient>(OVCTest::ProjectLocation("anna", "Tower"));
    manager_ = std::make_unique<OVCTest::FakeProjectManager>(
        *signalClient_, "anna", "S1", IO::LocationFromPath(QN::UniString((temp_.Path() / "cache").string())));
    members_ = std::make_unique<OVC::ProjectMembers>(*signalClient_, manager_.get());
  }
  void TearDown() override {
    notification_.reset();
    client_.reset();
    members_.reset();
    manager_.reset();
    signalClient_.reset();
    world_.reset();
    QN::NamedSemaphore::SetFolder({});
    IO::fileSystem.SetSpecialLocationRoot(IO::Location());
    OVCTest::LibraryResourcesTest::TearDown();
  }

  // anna's client, with the notification attached, once the first load is through (the server holds a
  // message at least, so that the load can be seen).
  void Start() {
    if (ServerCount() == 0) BenSends("welcome");
    client_ = std::make_unique<OVC::MailClient>(*signalClient_, manager_.get(), members_.get());
    notification_ = std::make_unique<OVClientNewMailNotification>();
    notification_->AttachToMailClient(*client_);
    const size_t held = ServerCount();
    ASSERT_TRUE(OVCTest::PumpUntil([&] { return client_->GetMails().GetSize() == held; }));
  }
  size_t ServerCount() {
    size_t count = 0;
    (**world_).Read([&](const ServerSim::State& state) {
      auto found = state.FindServer("srv1")->messages.find("P-TOWER");
      if (found != state.FindServer("srv1")->messages.end()) count = found->second.size();
    });
    return count;
  }

  // ben sends anna a message; anna's client merges it after the server's signal.
  void BenSends(const char* body, Importance::Value importance = Importance::Low) {
    OVCTest::BenSendsToAnna(body, importance);
    if (client_) {
      const size_t expected = ServerCount();
      EXPECT_TRUE(OVCTest::PumpUntil([&] { return client_->GetMails().GetSize() == expected; }));
    }
  }

  BubbleService& Service() { return *BubbleService::Find("New Mail Notification"); }
  std::vector<BubbleService::BubbleRef> Shown() { return Service().GetShown(); }
  // The body text of a shown bubble (its last text).
  static QN::UniString BodyOf(const BubbleService::BubbleRef& bubble) { return bubble->GetTexts().back().text; }
  size_t Beeps() { return VX::Testing::GetBeeps().size(); }

  OVCTest::TempFolder temp_;
  std::unique_ptr<ServerSim::ScopedWorld> world_;
  std::unique_ptr<OVCB::FDSignalClient> signalClient_;
  std::unique_ptr<OVCTest::FakeProjectManager> manager_;
  std::unique_ptr<OVC::ProjectMembers> members_;
  std::unique_ptr<OVC::MailClient> client_;
  std::unique_ptr<OVClientNewMailNotification> notification_;
};

TEST_F(NewMailNotificationTest, HighImportanceBubblesAtOnceOrdinaryOnesOneAtATime) {
  Start();
  BenSends("Stop the pour", Importance::High);
  BenSends("Crane is down", Importance::High);
  BenSends("one");
  BenSends("two");
  BenSends("three");
  EXPECT_TRUE(notification_->GetNewMailResponses().IsEmpty());
  std::vector<BubbleService::BubbleRef> shown = Shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(BodyOf(shown[0]), QN::UniString("Stop the pour"));
  EXPECT_EQ(BodyOf(shown[1]), QN::UniString("Crane is down"));
  EXPECT_EQ(BodyOf(shown[2]), QN::UniString("one"));
  EXPECT_EQ(Beeps(), 1u);
  EXPECT_EQ(VX::Testing::GetBeeps()[0], 9);

  notification_->GetNewMailResponses();
  EXPECT_EQ(Shown().size(), 3u) << "the ordinary bubble still shows";
  EXPECT_EQ(Beeps(), 1u);

  Service().PushResponse({0, shown[2]});
  notification_->GetNewMailResponses();
  shown = Shown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(BodyOf(shown[2]), QN::UniString("two"));
  EXPECT_EQ(Beeps(), 2u);
}

TEST_F(NewMailNotificationTest, AClickReturnsItsMessageOnceAndKeepsTheBubbleCurrent) {
  Start();
  BenSends("one");
  BenSends("two");
  notification_->GetNewMailResponses();
  const BubbleService::BubbleRef bubble = Shown().at(0);
  Service().PushResponse({2, bubble});
  QN::Array<OVClientNewMailNotification::Response> responses = notification_->GetNewMailResponses();
  ASSERT_EQ(responses.GetSize(), 1u);
  ASSERT_FALSE(responses[0].mail.IsNull());
  EXPECT_EQ(responses[0].mail->GetBodyText(), QN::UniString("one"));
  EXPECT_EQ(responses[0].value, 0);
  EXPECT_TRUE(Shown().empty()) << "the clicked bubble is taken away";
  EXPECT_TRUE(notification_->GetNewMailResponses().IsEmpty());
  EXPECT_TRUE(Shown().empty()) << "no next bubble before the service reports the clicked one gone";

  // A click on a bubble that is none of the notification's carries no message and releases nothing.
  Service().PushResponse({2, QN::MakeCounted<Bubble>(RodEruziri::NativeImage(), VX::Rect(), VX::Rect(), true)});
  responses = notification_->GetNewMailResponses();
  ASSERT_EQ(responses.GetSize(), 1u);
  EXPECT_TRUE(responses[0].mail.IsNull());
  EXPECT_TRUE(Shown().empty());

  Service().PushResponse({0, bubble});
  notification_->GetNewMailResponses();
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(BodyOf(Shown()[0]), QN::UniString("two"));
}

TEST_F(NewMailNotificationTest, TheFirstLoadAndADisabledNotificationBubbleNothingNew) {
  BenSends("held before the client started");
  Start();
  notification_->GetNewMailResponses();
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(Beeps(), 0u);

  BenSends("collected");
  notification_->DisableNotification();
  BenSends("dropped");
  notification_->GetNewMailResponses();
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(BodyOf(Shown()[0]), QN::UniString("collected"));
  notification_->EnableNotification();
  Service().PushResponse({0, Shown()[0]});
  notification_->GetNewMailResponses();
  EXPECT_TRUE(Shown().empty()) << "the dropped message never comes";
}

// The body's trailing blanks choose the background; design 1130 writes in white.
TEST_F(NewMailNotificationTest, TrailingBlanksChooseTheDesign) {
  struct Case {
    const char* body;
    Importance::Value importance;
    VX::ResourceId picture;
    bool white;
  };
  const std::vector<Case> cases = {
      {"none", Importance::Low, 1100, false},      {"one ", Importance::Low, 1110, false},
      {"three   ", Importance::Low, 1130, true},   {"three   ", Importance::High, 1131, true},
      {"six      ", Importance::Low, 1150, false},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    BenSends(c.body, c.importance);
    notification_->GetNewMailResponses();
    ASSERT_FALSE(Shown().empty());
    const BubbleService::BubbleRef bubble = Shown().back();
    const RodEruziri::NativeImage expected =
        RodEruziri::NativeImage::FromResource(OVC::GetLibResModule(), c.picture, RodEruziri::ImageFormat::PNG);
    EXPECT_EQ(bubble->GetBackground().GetWidth(), expected.GetWidth());
    EXPECT_EQ(bubble->GetBackground().GetPixel(3, 3), expected.GetPixel(3, 3));
    EXPECT_EQ(bubble->GetFlag(), c.importance != Importance::High);
    ASSERT_EQ(bubble->GetTexts().size(), 4u);
    EXPECT_EQ(bubble->GetTexts()[0].text, QN::UniString("Message"));
    EXPECT_EQ(bubble->GetTexts()[2].text, QN::UniString("Ben Holt"));
    EXPECT_EQ(bubble->GetTexts()[0].color, c.white ? Gfx::Color(255, 255, 255, 255) : Gfx::Color(0, 0, 0, 255));
    ASSERT_EQ(bubble->GetImages().size(), 1u);
    EXPECT_EQ(bubble->GetImages()[0].image.GetWidth(), 28) << "the placeholder photo";
    Service().PushResponse({0, bubble});
    notification_->GetNewMailResponses();
  }
}

// A second attach lets the first go (ASan sees a leak otherwise); only the new one bubbles.
TEST_F(NewMailNotificationTest, ASecondAttachReplacesTheFirst) {
  Start();
  notification_->AttachToMailClient(*client_);
  BenSends("once");
  notification_->GetNewMailResponses();
  EXPECT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Beeps(), 1u);
}

// Only one message client lives at a time: the notification outlives the first, attaches to the next, and
// neither the attach nor its own destruction touches the client that went (AddressSanitizer watches).
TEST_F(NewMailNotificationTest, TheClientMayGoBeforeTheNotificationAndItsNextAttach) {
  Start();
  BenSends("collected");
  client_.reset();
  notification_->GetNewMailResponses();
  ASSERT_EQ(Shown().size(), 1u) << "what was collected still shows";
  EXPECT_EQ(BodyOf(Shown()[0]), QN::UniString("collected"));

  client_ = std::make_unique<OVC::MailClient>(*signalClient_, manager_.get(), members_.get());
  notification_->AttachToMailClient(*client_);
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return client_->GetMails().GetSize() == ServerCount(); }));
  client_.reset();
  notification_.reset();
}

// ben writes anna's name into his header: the bubble shows the member list's name for his login.
TEST_F(NewMailNotificationTest, ABubbleShowsTheMembersOwnName) {
  auto infos = QN::MakeCounted<OVC::ProjectMembers::Members>();
  auto sessions = QN::MakeCounted<OVC::ProjectMembers::Sessions>();
  auto normal = QN::MakeCounted<OVC::ProjectMembers::SessionIds>();
  Orvane::Protocol::ProjectMemberInfoEx ben;
  ben.login = "ben";
  ben.fullName = "Ben Holt (list)";
  ben.userNumber = 2;
  ben.userId = "6f1c2b9e-0000-4000-8000-000000000002";
  infos->Push(ben);
  Orvane::Protocol::SessionInfo session;
  session.id = "S2";
  session.userNumber = 2;
  session.login = "ben";
  sessions->Push(session);
  normal->Add(session.id);
  members_->RefreshProjectMembers(infos, QN::MakeCounted<OVC::ProjectMembers::Photos>(), sessions, normal);
  Start();
  BenSends("Signed, Anna");
  notification_->GetNewMailResponses();
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0]->GetTexts()[2].text, QN::UniString("Ben Holt (list)"));
}

// The service reports a bubble gone that is none of this notification's: the ordinary bubble showing stays
// the one that shows, and the next waits for it.
TEST_F(NewMailNotificationTest, AStrangeBubbleGoneReleasesNoOrdinaryBubble) {
  Start();
  BenSends("one");
  BenSends("two");
  notification_->GetNewMailResponses();
  ASSERT_EQ(Shown().size(), 1u);
  Service().PushResponse({0, QN::MakeCounted<Bubble>(RodEruziri::NativeImage(), VX::Rect(), VX::Rect(), true)});
  notification_->GetNewMailResponses();
  notification_->GetNewMailResponses();
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(BodyOf(Shown()[0]), QN::UniString("one"));
}

// The user's own copy of what he sent arrives through a server signal (reason 0) like any message: no bubble.
TEST_F(NewMailNotificationTest, TheUsersOwnSentCopyBubblesNothing) {
  Start();
  OVC::ClientMail mail;
  mail.SetId(QN::Guid::Generate().ToUniString());
  mail.SetBodyText("sent by anna");
  mail.SetSender_("anna");
  mail.SetRecipientsLoginName({"anna", "ben"});
  Orvane::Protocol::Message message;
  ASSERT_EQ(mail.OrvaneMessageConvertFrom(message), 0);
  OVC::ClientMail::LoginList failed;
  ASSERT_TRUE(Orvane::Client::OrvaneClient("srv1", 5678, "anna", "pw", true)
                  .SendMail("S1", {"anna", "ben"}, message, failed));  // her copy among them
  const size_t held = client_->GetMails().GetSize();
  (**world_).RaiseSignal("srv1", "P-TOWER", ServerSim::Signal::NewMail);
  ASSERT_TRUE(OVCTest::PumpUntil([&] { return client_->GetMails().GetSize() == held + 1; }));
  ASSERT_TRUE(client_->GetMails()[held]->IsSent());
  notification_->GetNewMailResponses();
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(Beeps(), 0u);
}

}  // namespace
