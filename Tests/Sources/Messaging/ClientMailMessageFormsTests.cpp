/*
 * Checks how a mail is turned into a protocol message, with header texts and a body for the
 * actions, and back again, in two forms that share the header keys. Write and Read hide which form
 * is in use, so most tests run the same expectations over both and branch only where the forms
 * differ. Received builds a message by hand for the cases a writer would not produce, such as
 * missing keys or odd numbers. Writing may also change the mail that is written, which some tests
 * rely on.
 */
#include <gtest/gtest.h>

#include <OVCTest/ScopedLogCapture.hpp>

#include "DummyMailAction.hpp"
#include "Messaging/ClientMail.hpp"
#include "Messaging/DummyAction.hpp"

namespace {

using Orvane::Protocol::Message;
using OVC::ClientMail;
using Header = QN::HashTable<QN::UniString, QN::UniString>;

// Form A converts through calls that return a status, 0 meaning success. Form B reads in the
// constructor and reports damaged actions by throwing.
enum class Form { A, B };

const char* NameOf(Form form) { return form == Form::A ? "form A" : "form B"; }

// The mail is taken by non-const reference because writing can mark a sent mail as historical, and
// callers look at that afterwards.
Message Write(Form form, ClientMail& mail) {
  Message message;
  if (form == Form::A) {
    EXPECT_EQ(mail.OrvaneMessageConvertFrom(message), 0);
  } else {
    mail.ConvertToOrvaneMessage(message);
  }
  return message;
}

// Form A's status is expected to be 0 here, so tests that want a refusal call
// OrvaneMessageConvertTo themselves. Exceptions pass through to the caller in both forms.
ClientMail Read(Form form, const Message& message) {
  if (form == Form::B) return ClientMail(message);
  ClientMail mail;
  EXPECT_EQ(mail.OrvaneMessageConvertTo(message), 0);
  return mail;
}

// A received message whose header holds every required key.
Message Received(std::initializer_list<std::pair<const char*, const char*>> changes = {}) {
  Header header;
  header.Put("Sender", "anna");
  header.Put("SenderFullName", "Anna Berg");
  // The list format puts a comma after each login, the last one included: "ben" and "carl" become
  // "ben,carl,".
  header.Put("Recipient", "ben,");
  header.Put("RecipientsFullName", "Ben");
  header.Put("SendingTime", "100");
  header.Put("Importance", "LOW");
  header.Put("TextBody", "Hello");
  header.Put("ActionList", "EMPTY");
  // Changes apply after the defaults: a null value removes the key, any other value replaces or
  // adds it. Removing a key that was not put, such as "ParentMailGuid", changes nothing.
  for (const auto& [key, value] : changes) {
    if (value == nullptr) {
      header.Delete(key);
    } else {
      header.Put(key, value);
    }
  }
  Message message;
  message.SetMailId("M-1");
  message.SetMailHeader(header);
  return message;
}

TEST(ClientMailMessageForms, AMessageWithoutBodyAndActionsWritesEmptyMarks) {
  for (Form form : {Form::A, Form::B}) {
    SCOPED_TRACE(NameOf(form));
    ClientMail mail;
    mail.SetType(ClientMail::Type::Normal);
    mail.SetImportance(ClientMail::Importance::High);
    mail.SetSendingTime(-5);
    mail.SetRecipientsLoginName({"ben", "carl"});
    const Message message = Write(form, mail);
    const Header& header = message.GetMailHeader();
    EXPECT_EQ(header.Get("Type"), "NORMAL");
    EXPECT_EQ(header.Get("Importance"), "HIGH");
    EXPECT_EQ(header.Get("TextBody"), "EMPTY");
    EXPECT_EQ(header.Get("ActionList"), "EMPTY");
    EXPECT_EQ(header.Get("Recipient"), "ben,carl,");
    EXPECT_EQ(header.Get("SendingTime"), "-5");
    EXPECT_EQ(header.ContainsKey("Version"), form == Form::A);
    if (form == Form::A) {
      EXPECT_EQ(header.Get("Version"), "1.0");
    }
    // The start value 99 makes sure that the 0 checked below was set by GetBody and not left over.
    uint32_t size = 99;
    message.GetBody(size);
    EXPECT_EQ(size, 0u);
  }
}

TEST(ClientMailMessageForms, ValuesOutsideTheTablesAreWrittenAsTheirDefaults) {
  ClientMail mail;
  mail.SetImportance(static_cast<ClientMail::Importance::Value>(0));
  mail.SetType(static_cast<ClientMail::Type::Value>(9));
  Message message = Write(Form::A, mail);
  EXPECT_EQ(message.GetMailHeader().Get("Importance"), "LOW");
  EXPECT_EQ(message.GetMailHeader().Get("Type"), "NULL");
  // The text "NULL" written for the unknown type 9 reads back as None, so the number 9 does not
  // survive the trip.
  EXPECT_EQ(Read(Form::A, message).GetType(), ClientMail::Type::None);
}

TEST(ClientMailMessageForms, BothFormsRoundTripAMessageWithItsActions) {
  for (Form form : {Form::A, Form::B}) {
    SCOPED_TRACE(NameOf(form));
    ClientMail mail;
    mail.SetId("M-7");
    mail.SetParentMailId("M-1");
    mail.SetSender_("anna");
    mail.SetSenderFullName_("Anna Berg");
    mail.SetRecipientsLoginName({"ben", "carl"});
    mail.SetRecipientsFullName("Ben; Carl");
    mail.SetSendingTime(1700000000);
    mail.SetImportance(ClientMail::Importance::Medium);
    mail.SetType(ClientMail::Type::RequestAccepted);
    mail.SetBodyText("See the note.");
    mail.SetActionList({OVCTest::DummyMailAction("x"), OVCTest::DummyMailAction("y")});
    const Message message = Write(form, mail);
    // The header carries only the number of actions; the actions themselves travel in the body.
    EXPECT_EQ(message.GetMailHeader().Get("ActionList"), "2");
    const ClientMail read = Read(form, message);
    EXPECT_EQ(read.GetId(), "M-7");
    EXPECT_EQ(read.GetParentMailId(), "M-1");
    EXPECT_EQ(read.GetSender(), "anna");
    EXPECT_EQ(read.GetSenderFullName(), "Anna Berg");
    EXPECT_EQ(read.GetRecipientsLoginName(), ClientMail::LoginList({"ben", "carl"}));
    EXPECT_EQ(read.GetRecipientsFullName(), "Ben; Carl");
    EXPECT_EQ(read.GetSendingTime(), 1700000000);
    EXPECT_EQ(read.GetImportance(), ClientMail::Importance::Medium);
    EXPECT_EQ(read.GetType(), ClientMail::Type::RequestAccepted);
    EXPECT_EQ(read.GetBodyText(), "See the note.");
    ASSERT_EQ(read.GetActionList().GetSize(), 2u);
    // The cast holds because the actions put in were DummyActions and are read back as that kind.
    // Looking at the second one also shows that the order is kept.
    EXPECT_EQ(static_cast<OVC::DummyAction&>(*read.GetActionList()[1]).GetData(), "y");
  }
}

TEST(ClientMailMessageForms, WritingASentMessageClosesItUnlessItIsARequest) {
  for (auto type : {ClientMail::Type::Normal, ClientMail::Type::Request}) {
    SCOPED_TRACE(type);
    ClientMail mail;
    mail.SetType(type);
    mail.SetSent(true);
    const Message message = Write(Form::A, mail);
    EXPECT_TRUE(message.IsCopy());
    // A sent mail goes out as a copy whatever its type, but only the normal one becomes
    // historical; a request stays open.
    EXPECT_EQ(message.IsHistorical(), type == ClientMail::Type::Normal);
    // The mail that was written is changed as well, not only the message made from it.
    EXPECT_EQ(mail.IsHistorical(), type == ClientMail::Type::Normal);
  }
}

TEST(ClientMailMessageForms, ReadingACopySetsTheFlagsEachFormSets) {
  Message message = Received({{"Type", "REQUESTACCEPTED"}});
  message.SetCopy(true);
  const ClientMail a = Read(Form::A, message);
  // A copy reads as sent and historical in both forms; form A also sets the modify flag, which
  // form B leaves false.
  EXPECT_TRUE(a.IsSent() && a.IsHistorical() && a.IsModify());
  const ClientMail b = Read(Form::B, message);
  EXPECT_TRUE(b.IsSent() && b.IsHistorical());
  EXPECT_FALSE(b.IsModify());
}

TEST(ClientMailMessageForms, OptionalAndRequiredHeaderKeys) {
  for (Form form : {Form::A, Form::B}) {
    SCOPED_TRACE(NameOf(form));
    const ClientMail read = Read(form, Received({{"Type", nullptr}, {"ParentMailGuid", nullptr}}));
    EXPECT_EQ(read.GetType(), ClientMail::Type::None);
    EXPECT_TRUE(read.GetParentMailId().IsEmpty());
    for (const char* required : {"Sender", "SenderFullName", "Recipient", "RecipientsFullName", "SendingTime",
                                 "Importance", "TextBody", "ActionList"}) {
      SCOPED_TRACE(required);
      // A missing required key throws in both forms, even in form A, which reports other failures
      // by its status.
      EXPECT_THROW(Read(form, Received({{required, nullptr}})), QN::IllegalReferenceException);
    }
  }
}

TEST(ClientMailMessageForms, HeaderTextsAreReadAsTheCLibraryReadsNumbers) {
  const struct {
    const char* text;
    // Reading skips leading blanks and stops at the first character that is no digit, so "  42x"
    // gives 42 and "abc" gives 0. A number too large is held at INT32_MAX.
    int32_t time;
  } rows[] = {{"-5", -5}, {"abc", 0}, {"  42x", 42}, {"99999999999999999999", INT32_MAX}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(Read(Form::A, Received({{"SendingTime", row.text}})).GetSendingTime(), row.time);
  }
}

TEST(ClientMailMessageForms, AnnouncedActionsWithoutABodyReadAsNone) {
  for (Form form : {Form::A, Form::B}) {
    SCOPED_TRACE(NameOf(form));
    // A count of 2 without any body is no error: the list is left empty and the rest of the
    // message is read.
    EXPECT_TRUE(Read(form, Received({{"ActionList", "2"}})).GetActionList().IsEmpty());
  }
}

TEST(ClientMailMessageForms, MoreActionsAnnouncedThanTheBodyHoldsEndAtTheBodysEnd) {
  for (Form form : {Form::A, Form::B}) {
    SCOPED_TRACE(NameOf(form));
    ClientMail mail;
    mail.SetActionList({OVCTest::DummyMailAction("x")});
    Message message = Write(form, mail);
    Header header = message.GetMailHeader();
    // The body holds one action while the header announces four billion, so a reader that reserved
    // space by the count would ask for far too much.
    header.Put("ActionList", "4000000000");
    message.SetMailHeader(header);
    if (form == Form::A) {
      ClientMail read;
      // Form A reports the shortfall but keeps the one action it could read; form B throws, so no
      // mail comes into being.
      EXPECT_NE(read.OrvaneMessageConvertTo(message), 0);
      EXPECT_EQ(read.GetActionList().GetSize(), 1u);
    } else {
      EXPECT_THROW(ClientMail{message}, QN::DataIntegrityException);
    }
  }
}

TEST(ClientMailMessageForms, AnUnregisteredActionIdIsRefused) {
  struct Unregistered : OVC::DummyAction {
    Unregistered() { SetId("Test.Unregistered"); }
  };
  ClientMail mail;
  mail.SetActionList({OVC::MailActionRef(new Unregistered())});
  ClientMail readA;
  // Writing such an action works; only reading must find its kind by id. Form A then returns -7003
  // and form B throws.
  EXPECT_EQ(readA.OrvaneMessageConvertTo(Write(Form::A, mail)), -7003);
  EXPECT_THROW(ClientMail{Write(Form::B, mail)}, QN::NullReferenceException);
}

TEST(ClientMailMessageForms, TheServersRecordOfTheSenderWinsOverTheHeader) {
  for (Form form : {Form::A, Form::B}) {
    SCOPED_TRACE(NameOf(form));
    OVCTest::ScopedLogCapture log;
    Message posed = Received({{"Sender", "boss"}, {"SenderFullName", "The Boss"}});
    posed.SetServerSenderLogin("anna");
    const ClientMail read = Read(form, posed);
    EXPECT_EQ(read.GetSender(), "anna");
    // Once the login is replaced, the full name falls back to that login as well, because the
    // header's name belonged to the claimed sender.
    EXPECT_EQ(read.GetSenderFullName(), "anna") << "the header's name is not trusted either";
    EXPECT_TRUE(log.Contains("boss"));
    EXPECT_EQ(read.GetBodyText(), "Hello") << "the message is kept";

    Message honest = Received();
    honest.SetServerSenderLogin("anna");
    // When header and server agree on the login, the header's full name is kept.
    EXPECT_EQ(Read(form, honest).GetSenderFullName(), "Anna Berg");
    EXPECT_EQ(Read(form, Received({{"Sender", "boss"}})).GetSender(), "boss") << "no server record: as written";
  }
}

}  // namespace
