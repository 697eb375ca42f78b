#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Messaging/InboxMerge.hpp"

namespace {

using OVC::ClientMail;
using OVC::MailClient;

MailClient::MailList Mails(const std::vector<std::string>& ids) {
  MailClient::MailList mails;
  for (const std::string& id : ids) {
    MailClient::MailRef mail(new ClientMail());
    mail->SetId(QN::UniString(id));
    mails.Push(mail);
  }
  return mails;
}

std::vector<std::string> Ids(const MailClient::MailList& mails) {
  std::vector<std::string> ids;
  for (const MailClient::MailRef& mail : mails) ids.push_back(mail->GetId().ToUtf8());
  return ids;
}

// Each inbox message takes out of the refresh's list the first message with its id that is still there, so a
// refresh that returns the newest message again adds nothing twice, while repeated ids beyond the inbox's stay.
TEST(InboxMergeTest, TheMessagesHeldAlreadyLeaveTheNewListOncePerInboxMessage) {
  struct Case {
    const char* name;
    std::vector<std::string> inbox;
    std::vector<std::string> fresh;
    std::vector<std::string> kept;
  };
  const Case cases[] = {
      {"nothing held", {"a", "b"}, {"c", "d"}, {"c", "d"}},
      {"the newest again", {"a", "b"}, {"b", "c"}, {"c"}},
      {"an empty inbox", {}, {"a", "a"}, {"a", "a"}},
      {"an id twice in the new list, once held", {"a"}, {"a", "b", "a"}, {"b", "a"}},
      {"an id twice held, thrice new", {"a", "x", "a"}, {"a", "a", "b", "a"}, {"b", "a"}},
      {"everything held", {"a", "b", "c"}, {"c", "a"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MailClient::MailList fresh = Mails(c.fresh);
    OVC::InboxMerge::DropMailsHeld(Mails(c.inbox), fresh);
    EXPECT_EQ(Ids(fresh), c.kept);
  }
}

// Messages the server's read table no longer lists leave, the others keep their order; the server's flags
// come in unless the user changed the flag here, whose change goes to the server instead.
TEST(InboxMergeTest, TheServerStateDropsDeletedMessagesInOrderAndMergesFlags) {
  MailClient::MailList inbox = Mails({"a", "gone1", "b", "gone2", "gone3", "c"});
  inbox[5]->SetRead();
  inbox[5]->SetModify(/*modify=*/true);
  MailClient::FlagTable read;
  read.Put("a", true);
  read.Put("b", false);
  read.Put("c", false);
  MailClient::FlagTable historical;
  historical.Put("a", true);
  historical.Put("b", false);
  MailClient::IdList toRead;
  MailClient::IdList toHistorical;
  EXPECT_TRUE(OVC::InboxMerge::MergeServerState(inbox, read, historical, toRead, toHistorical));
  EXPECT_EQ(Ids(inbox), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(inbox[0]->IsRead());
  EXPECT_TRUE(inbox[0]->IsHistorical());
  EXPECT_FALSE(inbox[1]->IsRead());
  EXPECT_TRUE(inbox[2]->IsRead()) << "a local change wins";
  EXPECT_FALSE(inbox[2]->IsModify());
  ASSERT_EQ(toRead.GetSize(), 1u);
  EXPECT_EQ(toRead[0], QN::UniString("c"));
  EXPECT_TRUE(toHistorical.IsEmpty());
  EXPECT_FALSE(OVC::InboxMerge::MergeServerState(inbox, read, historical, toRead, toHistorical))
      << "nothing left to change";
}

TEST(InboxMergeTest, NewMessagesTheUserSentEnterCompletedExceptRequests) {
  MailClient::MailList inbox = Mails({"old"});
  MailClient::MailList fresh = Mails({"sent", "request", "received"});
  fresh[0]->SetSent(true);
  fresh[1]->SetSent(true);
  fresh[1]->SetType(ClientMail::Type::Request);
  OVC::InboxMerge::AppendNewMails(fresh, inbox);
  EXPECT_EQ(Ids(inbox), (std::vector<std::string>{"old", "sent", "request", "received"}));
  EXPECT_TRUE(inbox[1]->IsHistorical());
  EXPECT_FALSE(inbox[2]->IsHistorical());
  EXPECT_FALSE(inbox[3]->IsHistorical());
}

}  // namespace
