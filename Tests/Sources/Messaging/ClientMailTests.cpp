/*
 * Checks the mail object itself and its two binary layouts: the disk record made by Write and
 * Read, which return a status, and the channel form made by Serialize and the reading constructor,
 * which throws on damage. Round trips start from a filled mail, go through bytes in memory and end
 * in a field-by-field comparison. Damaged input is made by writing a record by hand or by changing
 * serialized bytes, so field order and sizes here must match the real layouts. The read flag is
 * checked apart from the other fields, because copying treats it differently.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <IO/MemoryIChannel.hpp>
#include <IO/MemoryOChannel.hpp>
#include <QN/ChannelStatus.hpp>
#include <QN/MemoryIBinaryChannel.hpp>
#include <QN/MemoryOBinaryChannel.hpp>
#include <QN/OutputFrame.hpp>

#include "DummyMailAction.hpp"
#include "Messaging/ClientMail.hpp"
#include "Messaging/DummyAction.hpp"

namespace {

using OVC::ClientMail;

// A message with every field set away from its initial value.
ClientMail FullMail() {
  ClientMail mail;
  mail.SetId("M-1");
  mail.SetParentMailId("M-0");
  mail.SetImportance(ClientMail::Importance::High);
  mail.SetType(ClientMail::Type::RequestDenied);
  mail.SetRead();
  mail.SetSender_("anna");
  mail.SetSenderFullName_("Anna Berg");
  mail.SetRecipientsLoginName({"ben", "carl"});
  mail.SetRecipientsFullName("Ben; Carl");
  mail.SetSendingTime(1700000000);
  mail.SetBodyText("Please check\nthe roof.");
  mail.SetActionList({OVCTest::DummyMailAction("x")});
  mail.SetSent(true);
  mail.SetOut(true);
  mail.SetHistorical();
  mail.SetModify(true);
  // A copied mail starts unread, so the flag set above reaches the caller only as long as this
  // return makes no copy.
  return mail;
}

// The read flag is left out on purpose: a copy loses it while both binary forms keep it, so each
// caller checks it for itself.
void ExpectSameFields(const ClientMail& read, const ClientMail& written) {
  EXPECT_EQ(read.GetId(), written.GetId());
  EXPECT_EQ(read.GetParentMailId(), written.GetParentMailId());
  EXPECT_EQ(read.GetImportance(), written.GetImportance());
  EXPECT_EQ(read.GetType(), written.GetType());
  EXPECT_EQ(read.GetSender(), written.GetSender());
  EXPECT_EQ(read.GetSenderFullName(), written.GetSenderFullName());
  EXPECT_EQ(read.GetRecipientsLoginName(), written.GetRecipientsLoginName());
  EXPECT_EQ(read.GetRecipientsFullName(), written.GetRecipientsFullName());
  EXPECT_EQ(read.GetSendingTime(), written.GetSendingTime());
  EXPECT_EQ(read.GetRepositoryTime(), written.GetRepositoryTime());
  EXPECT_EQ(read.GetBodyText(), written.GetBodyText());
  // A difference in size leaves this helper at once, so the loop cannot index past the shorter
  // list. The flags below are then not compared, and the calling test goes on.
  ASSERT_EQ(read.GetActionList().GetSize(), written.GetActionList().GetSize());
  for (size_t i = 0; i < read.GetActionList().GetSize(); ++i) {
    // Data is compared instead of references, because reading a record creates new action objects.
    EXPECT_EQ(static_cast<OVC::DummyAction&>(*read.GetActionList()[i]).GetData(),
              static_cast<OVC::DummyAction&>(*written.GetActionList()[i]).GetData());
  }
  EXPECT_EQ(read.IsSent(), written.IsSent());
  EXPECT_EQ(read.IsOut(), written.IsOut());
  EXPECT_EQ(read.IsHistorical(), written.IsHistorical());
  EXPECT_EQ(read.IsModify(), written.IsModify());
}

// The bytes of a disk record as ClientMail::Write makes them.
std::vector<std::byte> RecordOf(const ClientMail& mail) {
  IO::MemoryOChannel channel;
  EXPECT_EQ(mail.Write(channel), 0);
  // The channel is flushed before its memory is looked at, so that the size covers all that was
  // written.
  EXPECT_EQ(channel.Flush(), 0);
  // The range is copied into the vector, so the bytes outlive the channel they came from.
  return {channel.GetDestination(), channel.GetDestination() + channel.GetDataSize()};
}

// A "Mail" frame of `version` whose body `writeBody` writes by hand.
std::vector<std::byte> HandMadeRecord(QN::ClassVersion version, const std::function<void(QN::OChannel&)>& writeBody) {
  IO::MemoryOChannel channel;
  {
    // The frame lives in its own block, closed and destroyed before the channel is flushed, so the
    // bytes taken below hold a finished frame.
    QN::OutputFrame frame(channel, QN::ClassInfo("Mail", version));
    writeBody(channel);
    EXPECT_EQ(frame.Close(), 0);
  }
  EXPECT_EQ(channel.Flush(), 0);
  return {channel.GetDestination(), channel.GetDestination() + channel.GetDataSize()};
}

// The fields before the recipients' count: id, four flags, sender and full name, all empty or false.
void WriteHeadFields(QN::OChannel& channel) {
  // The order has to match what Read expects; a field left out would make it take the following
  // count for something else.
  QN::UniString().Write(channel);
  for (int i = 0; i < 4; ++i) channel.Write(false);
  QN::UniString().Write(channel);
  QN::UniString().Write(channel);
}

// Returns the status of Read unchanged. The mail is the caller's, so what was filled in before a
// failure can still be examined.
int32_t ReadRecord(const std::vector<std::byte>& bytes, ClientMail& mail) {
  IO::MemoryIChannel channel(bytes.data(), bytes.size());
  return mail.Read(channel);
}

TEST(ClientMail, ANewRecordHoldsTheInitialValues) {
  ClientMail mail;
  EXPECT_EQ(mail.GetImportance(), ClientMail::Importance::Low);
  EXPECT_EQ(mail.GetType(), ClientMail::Type::None);
  EXPECT_FALSE(mail.IsRead() || mail.IsSent() || mail.IsOut() || mail.IsHistorical() || mail.IsModify());
  EXPECT_EQ(mail.GetSendingTime(), 0);
  EXPECT_EQ(mail.GetRepositoryTime(), 0);
  EXPECT_TRUE(mail.GetId().IsEmpty() && mail.GetSender().IsEmpty() && mail.GetBodyText().IsEmpty());
  EXPECT_TRUE(mail.GetRecipientsLoginName().IsEmpty() && mail.GetActionList().IsEmpty());
}

TEST(ClientMail, CopiesAreUnreadAndAssignmentKeepsTheTargetsReadFlag) {
  const ClientMail read = FullMail();
  ClientMail copy(read);
  EXPECT_FALSE(copy.IsRead());
  ExpectSameFields(copy, read);
  // This compares the references, not the contents: a change to an action through one mail would
  // show in the other.
  EXPECT_EQ(copy.GetActionList()[0], read.GetActionList()[0]) << "copies share the action objects";

  ClientMail unreadTarget;
  unreadTarget = read;
  // The flag belongs to the target in both directions: assigning a read mail leaves an unread one
  // unread, and assigning an unread mail leaves a read one read.
  EXPECT_FALSE(unreadTarget.IsRead());
  ClientMail readTarget;
  readTarget.SetRead();
  readTarget = ClientMail();
  EXPECT_TRUE(readTarget.IsRead());
}

TEST(ClientMail, AccessorsDeriveWhatTheyShow) {
  ClientMail mail;
  mail.SetId("M-1");
  EXPECT_EQ(mail.GetParentMailId(), "");
  mail.SetParentMailId("M-1");
  EXPECT_EQ(mail.GetParentMailId(), "") << "the message's own id is no parent";
  mail.SetParentMailId("M-0");
  EXPECT_EQ(mail.GetParentMailId(), "M-0");

  mail.SetBodyText(u"a\r\nb");
  // Each line break character becomes one blank, so "\r\n" gives two and the text keeps its length
  // of four.
  EXPECT_EQ(mail.GetBodyTextWithoutLineBreaks(), "a  b");

  // Equality looks at the sender and the sending time only.
  ClientMail other = FullMail();
  ClientMail same;
  same.SetSender_(other.GetSender());
  same.SetSendingTime(other.GetSendingTime());
  // The two are equal although id, type, body and recipients differ, so equality does not mean
  // that two mails have the same content.
  EXPECT_TRUE(same == other);
  same.SetSendingTime(other.GetSendingTime() + 1);
  EXPECT_TRUE(same != other);
}

TEST(ClientMailRecord, ARecordRoundTripsEveryField) {
  const ClientMail written = FullMail();
  ClientMail read;
  ASSERT_EQ(ReadRecord(RecordOf(written), read), 0);
  ExpectSameFields(read, written);
  EXPECT_TRUE(read.IsRead()) << "the record keeps the read flag";
}

TEST(ClientMailRecord, StoredImportanceAndTypeAreNormalised) {
  struct Row {
    int32_t stored;
    ClientMail::Importance::Value importance;
    ClientMail::Type::Value type;
  };
  // Each number is stored both as importance and as type, whose ranges differ: 5 is no importance
  // and becomes Low, yet it is the type RequestRevoked. 6 lies outside both, as does -1, and gives
  // the two defaults.
  const Row rows[] = {
      {0, ClientMail::Importance::Low, ClientMail::Type::None},
      {2, ClientMail::Importance::Medium, ClientMail::Type::Request},
      {5, ClientMail::Importance::Low, ClientMail::Type::RequestRevoked},
      {6, ClientMail::Importance::Low, ClientMail::Type::None},
      {7, ClientMail::Importance::Low, ClientMail::Type::None},
      {-1, ClientMail::Importance::Low, ClientMail::Type::None},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored);
    ClientMail written;
    written.SetImportance(static_cast<ClientMail::Importance::Value>(row.stored));
    written.SetType(static_cast<ClientMail::Type::Value>(row.stored));
    ClientMail read;
    ASSERT_EQ(ReadRecord(RecordOf(written), read), 0);
    EXPECT_EQ(read.GetImportance(), row.importance);
    EXPECT_EQ(read.GetType(), row.type);
  }
}

TEST(ClientMailRecord, RecordsItCannotAcceptReadAsDamaged) {
  ClientMail withUnknownAction;
  // An action whose kind is not registered: write it under an id nobody registered.
  struct Unregistered : OVC::DummyAction {
    Unregistered() { SetId("Test.Unregistered"); }
  };
  withUnknownAction.SetId("M-9");
  withUnknownAction.SetActionList({OVC::MailActionRef(new Unregistered())});
  ClientMail read;
  // Write accepts the action, as it need not know the kind; Read has to create it from its id and
  // refuses with -7003.
  EXPECT_EQ(ReadRecord(RecordOf(withUnknownAction), read), -7003);
  EXPECT_EQ(read.GetId(), "M-9") << "what was read before the action stays";

  ClientMail newer;
  // The head fields are the same ones the version 1.0 records below use, and there reading gets as
  // far as the count; here the version 2.0 is refused.
  EXPECT_EQ(ReadRecord(HandMadeRecord(QN::ClassVersion(2, 0), WriteHeadFields), newer), -7003);
}

TEST(ClientMailRecord, StoredCountsSizeNoAllocation) {
  // A count of 0xFFFFFFFF is -1 as the signed count it is: a damaged record, told at once.
  const auto negative = HandMadeRecord(QN::ClassVersion(1, 0), [](QN::OChannel& channel) {
    WriteHeadFields(channel);
    // Writing the unsigned value puts down the same four bytes as the signed -1.
    channel.Write(uint32_t{0xFFFFFFFF});
  });
  // The whole record stays below 64 bytes, so nothing in it could back the count it announces.
  ASSERT_LT(negative.size(), 64u);
  ClientMail mail;
  EXPECT_EQ(ReadRecord(negative, mail), -7003);

  // A million recipients announced in a short record: the first login that is not there ends the read.
  const auto huge = HandMadeRecord(QN::ClassVersion(1, 0), [](QN::OChannel& channel) {
    WriteHeadFields(channel);
    channel.Write(int32_t{1000000});
    QN::UniString("ben").Write(channel);
  });
  ClientMail partial;
  // The status differs from that of a negative count: 1000000 is a possible number, so reading
  // starts, takes "ben" and fails at the second login.
  EXPECT_EQ(ReadRecord(huge, partial), QN::ChannelStatus::DamagedData);
  EXPECT_EQ(partial.GetRecipientsLoginName(), ClientMail::LoginList({"ben"}));

  // The same for the actions' count.
  const auto actions = HandMadeRecord(QN::ClassVersion(1, 0), [](QN::OChannel& channel) {
    WriteHeadFields(channel);
    // No recipients, an empty text, four numbers and another empty text have to come first, so
    // that the -2 lands where the actions' count is read.
    channel.Write(int32_t{0});
    QN::UniString().Write(channel);
    for (int32_t number : {0, 0, 1, 1}) channel.Write(number);
    QN::UniString().Write(channel);
    channel.Write(int32_t{-2});
  });
  ClientMail noActions;
  EXPECT_EQ(ReadRecord(actions, noActions), -7003);
}

TEST(ClientMailRecord, AnEmptyActionReferenceIsRefused) {
  IO::MemoryOChannel channel;
  ClientMail mail = FullMail();
  mail.SetActionList({OVC::MailActionRef()});
  // The refusal comes while writing, so a mail with an empty reference in its list does not become
  // a finished record.
  EXPECT_THROW(mail.Write(channel), QN::NullReferenceException);
}

// Takes the mail by non-const reference, since Serialize may mark it as historical. Callers
// compare against the mail as it is after that change.
ClientMail ThroughChannelForm(ClientMail& written) {
  QN::MemoryOBinaryChannel bytes;
  QN::OChannelX out(bytes);
  written.Serialize(out);
  QN::MemoryIBinaryChannel memory(bytes.GetContent());
  QN::IChannelX in(memory);
  ClientMail read(in);
  // Nothing may be left over: a reader that skipped a trailing field could still give matching
  // values, but not an empty channel.
  EXPECT_EQ(memory.GetRemaining(), 0u);
  // As a copied mail starts unread, the round trip's check of the read flag depends on this return
  // making no copy.
  return read;
}

TEST(ClientMailChannelForm, ItRoundTripsEveryField) {
  ClientMail written = FullMail();
  ClientMail read = ThroughChannelForm(written);
  ExpectSameFields(read, written);
  EXPECT_TRUE(read.IsRead());
}

TEST(ClientMailChannelForm, AbsentBodyActionsAndParentAreThreeFalseFlags) {
  ClientMail bare;
  bare.SetId("M-2");
  QN::MemoryOBinaryChannel bytes;
  QN::OChannelX out(bytes);
  bare.Serialize(out);
  // id (4 + 3), four flags, three empty texts, recipients' text and full names (4 each), four numbers,
  // then: body flag, actions flag, historical, parent flag.
  const auto content = bytes.GetContent();
  // The sum is 7 + 4 + 16 + 16 + 4 = 47 bytes. An empty text still takes its four length bytes,
  // while an absent body, action list or parent takes only its flag.
  ASSERT_EQ(content.size(), 7u + 4u + 4u * 4u + 4u * 4u + 4u);
  EXPECT_EQ(content[content.size() - 4], std::byte{0});
  EXPECT_EQ(content[content.size() - 3], std::byte{0});
  EXPECT_EQ(content[content.size() - 1], std::byte{0});
  ClientMail read = ThroughChannelForm(bare);
  ExpectSameFields(read, bare);
}

TEST(ClientMailChannelForm, SerializingASentMessageClosesItUnlessItIsARequest) {
  for (auto type : {ClientMail::Type::Normal, ClientMail::Type::Request}) {
    SCOPED_TRACE(type);
    ClientMail mail;
    mail.SetType(type);
    mail.SetSent(true);
    ClientMail read = ThroughChannelForm(mail);
    // Serialize changes the source mail before the flag goes out, so source and result agree:
    // historical for Normal, still open for Request.
    EXPECT_EQ(mail.IsHistorical(), type != ClientMail::Type::Request);
    EXPECT_EQ(read.IsHistorical(), mail.IsHistorical());
  }
}

TEST(ClientMailChannelForm, ALoginWithACommaComesBackAsTwo) {
  ClientMail mail;
  mail.SetRecipientsLoginName({"ben,carl"});
  // This form joins the logins with commas into one text and splits it again on reading, so a
  // comma inside a login becomes a separator. The disk record instead writes a count followed by
  // the single logins.
  EXPECT_EQ(ThroughChannelForm(mail).GetRecipientsLoginName(), ClientMail::LoginList({"ben", "carl"}));
}

TEST(ClientMailChannelForm, ANegativeActionCountIsADamagedRecord) {
  QN::MemoryOBinaryChannel bytes;
  QN::OChannelX out(bytes);
  ClientMail().Serialize(out);
  // Turn the false actions flag (third byte from the end) into a true flag followed by the count -1.
  std::vector<std::byte> content(bytes.GetContent().begin(), bytes.GetContent().end());
  const size_t flag = content.size() - 3;
  content[flag] = std::byte{1};
  // All four bytes are 0xFF, so the count is -1 in either byte order. Inserting them moves the
  // historical and parent flags back, and these still follow the count.
  content.insert(content.begin() + static_cast<std::ptrdiff_t>(flag + 1), 4, std::byte{0xFF});
  QN::MemoryIBinaryChannel memory(content.data(), content.size());
  QN::IChannelX in(memory);
  // The exception is caught by hand because its id is checked too; FAIL is reached only when the
  // constructor accepts the count.
  try {
    ClientMail read(in);
    FAIL() << "a negative count was accepted";
  } catch (const QN::DataIntegrityException& e) {
    EXPECT_EQ(e.GetID(), -7003);
  }
}

}  // namespace
