// The floating send palette and its manager. (A thread test file: the project's signal client and the
// message client run threads of their own.)

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QN/MessageLoop.hpp>
#include <ServerSim/Builder.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "Messaging/MailClient.hpp"
#include "Messaging/SendMailPaletteManager.hpp"
#include "SendMailFormTestSupport.hpp"

namespace {

using OVC::ClientMail;
using OVC::SendMailDialogBase;
using OVC::SendMailPalette;
using OVC::SendMailPaletteManager;
using VX::Testing::DialogDriver;

using enum SendMailDialogBase::Item;

// What the host's callback was given.
struct Handed {
  int calls = 0;
  SendMailDialogBase::DestinationList recipients;
  QN::UniString body;
  ClientMail::Type::Value type = ClientMail::Type::None;
};
// Filled by HostSends and read by the test bodies after the dialog has been driven. SetUp assigns
// a fresh value, so a count left by one test cannot satisfy the next.
Handed handed;

// The mail comes in by reference, so its body and type are copied out during the call; the tests
// compare the copies after it has returned.
void HostSends(const SendMailDialogBase::DestinationList& recipients, ClientMail& mail) {
  ++handed.calls;
  handed.recipients = recipients;
  handed.body = mail.GetBodyText();
  handed.type = mail.GetType();
}

class SendMailPaletteTest : public OVCTest::SendMailFormTest {
 protected:
  void SetUp() override {
    OVCTest::SendMailFormTest::SetUp();
    handed = Handed();
    // ben resolves to "Ben Holt" through this list. zoe, a recipient further down, is not in it
    // and so has no full name.
    SetMembers({{"anna", "Anna Berg"}, {"ben", "Ben Holt"}, {"carl", "Carl Dahl"}});
    // The server is there, but the project's presence is not online: what the client is given stays in the
    // outbox.
    world_ = std::make_unique<ServerSim::ScopedWorld>(ServerSim::World::Builder()
                                                          .Server("srv1", 5678)
                                                          .User("anna", "pw")
                                                          .Project("Tower")
                                                          .ProjectId("P-TOWER")
                                                          .Member("anna")
                                                          .Session("anna", "PC-A")
                                                          .Build());
    client_ = std::make_unique<OVC::MailClient>(signalClient_, &manager_, &members_);
  }
  void TearDown() override {
    // A palette without text closes here with no question, like the second one
    // OnlyOnePaletteOpensAtATime leaves open. An unsent draft would bring up the alert, so a test
    // that types one has to send it or close it first.
    EXPECT_TRUE(SendMailPaletteManager::CloseAllSendMailPalettes());
    QN::MessageLoop::GetInstance().Pump();  // the disposer deletes the closed palette
    // The client runs threads of its own, so it goes before the simulated server and before the
    // base TearDown resets the lock and special folders.
    client_.reset();
    world_.reset();
    OVCTest::SendMailFormTest::TearDown();
  }

  // Gives null while another palette is open. With a null callback the message goes to client_,
  // otherwise to the callback.
  SendMailPalette* Open(SendMailDialogBase::DestinationList recipients, SendMailPalette::SendCallback callback) {
    return SendMailPaletteManager::OpenSendMailPalette(client_.get(), members_, Presence(), std::move(recipients),
                                                       ClientMail(), {}, 0, true, nullptr, callback);
  }

  // Held by pointer so that both are built after the base SetUp and released by TearDown in its
  // own order, ahead of the base class's members.
  std::unique_ptr<ServerSim::ScopedWorld> world_;
  std::unique_ptr<OVC::MailClient> client_;
};

TEST_F(SendMailPaletteTest, OnlyOnePaletteOpensAtATime) {
  SendMailPalette* first = Open({"ben"}, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsVisible());
  EXPECT_EQ(SendMailDialogBase::GetOpenDialogNum(), 1);
  EXPECT_EQ(Open({"carl"}, nullptr), nullptr);
  DialogDriver d(*first);
  // Item 5 shows the recipients by full name, each followed by "; ", so the refused call for carl
  // would show up here if it had changed the list.
  EXPECT_EQ(d.Text(5), QN::UniString("Ben Holt; ")) << "the open palette is untouched";
  d.Click(kCancelButton);
  EXPECT_EQ(SendMailDialogBase::GetOpenDialogNum(), 0);
  // The open count has dropped to 0 already, but the closed palette object is deleted by the
  // message loop; first must not be used from here on.
  QN::MessageLoop::GetInstance().Pump();
  SendMailPalette* second = Open({"carl"}, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(DialogDriver(*second).Text(5), QN::UniString("Carl Dahl; "));
}

TEST_F(SendMailPaletteTest, ClosingWithTextAsksAndCancelKeepsThePalette) {
  SendMailPalette* palette = Open({"ben"}, HostSends);
  ASSERT_NE(palette, nullptr);
  DialogDriver d(*palette);
  d.SetText(kTextEdit, "Draft");
  // The answer is scripted before the close that raises the alert. Answer 2 keeps the palette and
  // its draft, answer 1 lets it close, and each expectation serves one close attempt, hence the
  // three of them.
  VX::Testing::ExpectAlert(32025, 2);
  d.Close();
  EXPECT_TRUE(palette->IsVisible()) << "the user kept it";
  VX::Testing::ExpectAlert(32025, 2);
  EXPECT_FALSE(SendMailPaletteManager::CloseAllSendMailPalettes());
  EXPECT_TRUE(palette->IsVisible());
  EXPECT_EQ(Open({"carl"}, nullptr), nullptr);
  VX::Testing::ExpectAlert(32025, 1);
  EXPECT_TRUE(SendMailPaletteManager::CloseAllSendMailPalettes());
  EXPECT_EQ(handed.calls, 0) << "closed without sending";
  EXPECT_EQ(SendMailDialogBase::GetOpenDialogNum(), 0);
}

TEST_F(SendMailPaletteTest, SendWithACallbackHandsTheMessageToTheHostAndNotToTheClient) {
  SendMailPalette* palette = Open({"ben", "carl"}, HostSends);
  ASSERT_NE(palette, nullptr);
  DialogDriver d(*palette);
  d.SetText(kTextEdit, "Roof done");
  d.Click(kSendButton);
  EXPECT_EQ(handed.calls, 1);
  EXPECT_EQ(handed.recipients, (SendMailDialogBase::DestinationList{"ben", "carl"}));
  EXPECT_EQ(handed.body, QN::UniString("Roof done"));
  EXPECT_EQ(handed.type, ClientMail::Type::Normal);
  // The two routes exclude each other: a message handed to the host must not also wait in the
  // outbox, or it would go out twice.
  EXPECT_TRUE(client_->GetOutboxMails().IsEmpty());
}

struct DisplayCase {
  SendMailDialogBase::DestinationList recipients;
  const char* names;
};

TEST_F(SendMailPaletteTest, SendWithoutACallbackGivesTheClientTheRecipientsNames) {
  const std::vector<DisplayCase> cases = {
      {{"ben", "anna"}, "Ben Holt, Anna Berg"},
      {{"carl", "zoe"}, "Carl Dahl"},  // a login without a full name is left out
  };
  for (const DisplayCase& c : cases) {
    SCOPED_TRACE(c.names);
    SendMailPalette* palette = Open(c.recipients, nullptr);
    ASSERT_NE(palette, nullptr);
    DialogDriver d(*palette);
    d.SetText(kTextEdit, "Roof done");
    d.Click(kSendButton);
    // Lets the loop delete the palette that the send closed, before the next row opens its own.
    QN::MessageLoop::GetInstance().Pump();
    OVC::Outbox::MailList& outbox = client_->GetOutboxMails();
    ASSERT_EQ(outbox.GetSize(), 1u) << "offline: the message waits in the outbox";
    EXPECT_EQ(outbox[0]->GetRecipientsFullName(), QN::UniString(c.names));
    // Leaving a name out does not drop the recipient: for {"carl", "zoe"} the names read "Carl
    // Dahl" while both logins stay on the mail.
    EXPECT_EQ(outbox[0]->GetRecipientsLoginName(), c.recipients);
    EXPECT_EQ(outbox[0]->GetBodyText(), QN::UniString("Roof done"));
    // The outbox outlives the row, and the next row again expects exactly one mail in it.
    client_->DeleteOutboxMails({outbox[0]->GetId()});
  }
}

}  // namespace
