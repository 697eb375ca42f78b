// The two server message forms of a message (form A and form B); see ClientMail.hpp.

#include <cstdlib>
#include <string>

#include <IO/MemoryIChannel.hpp>
#include <IO/MemoryOChannel.hpp>
#include <QN/BufferedIBinaryChannel.hpp>
#include <QN/BufferedOBinaryChannel.hpp>
#include <QN/IBinaryChannelUtilities.hpp>
#include <QN/Log.hpp>
#include <QN/MemoryIBinaryChannel.hpp>
#include <QN/MemoryOBinaryChannel.hpp>
#include <QN/OBinaryChannelUtilities.hpp>

#include "Messaging/ClientMail.hpp"
#include "Messaging/MailActionRegistry.hpp"
#include "Messaging/RecordResults.hpp"

namespace OVC {

namespace {

using Header = QN::HashTable<QN::UniString, QN::UniString>;

const QN::UniString kEmpty = "EMPTY";

// The placeholders take the message id, the header's sender and the server's login, in that order;
// the call in ReadMessageFields must pass them so.
const QN::LogLine kSenderMismatch{"OVClient", QN::LogLevel::Information,
                                  "Message % names % as its sender but came from %; the server's login is kept."};

// Low and any value outside the enum give "LOW", which matches how ImportanceOfText reads unknown
// texts.
QN::UniString ImportanceText(ClientMail::Importance::Value importance) {
  switch (importance) {
    case ClientMail::Importance::Medium:
      return "MEDIUM";
    case ClientMail::Importance::High:
      return "HIGH";
    default:
      return "LOW";
  }
}

ClientMail::Importance::Value ImportanceOfText(const QN::UniString& text) {
  if (text == "MEDIUM") return ClientMail::Importance::Medium;
  if (text == "HIGH") return ClientMail::Importance::High;
  return ClientMail::Importance::Low;
}

// Indexed by the Type value, so the order must follow the enum from None (0) to RequestRevoked
// (5). The texts travel in message headers, and changing one would make messages that carry the
// old text read as None.
const QN::UniString kTypeTexts[] = {"NULL", "NORMAL", "REQUEST", "REQUESTACCEPTED", "REQUESTDENIED", "REQUESTREVOKED"};

// ToMailType keeps the index within 0 to 5 even if type_ was set to something else.
QN::UniString TypeText(ClientMail::Type::Value type) { return kTypeTexts[ToMailType(type)]; }

ClientMail::Type::Value TypeOfText(const QN::UniString& text) {
  // Starts at Normal because "NULL" and unknown texts both end as None.
  for (int32_t type = ClientMail::Type::Normal; type <= ClientMail::Type::RequestRevoked; ++type) {
    if (text == kTypeTexts[type]) return static_cast<ClientMail::Type::Value>(type);
  }
  return ClientMail::Type::None;
}

// Leading blanks, a sign and digits, as the C library reads a number; no digits give 0. Out-of-range texts
// are clamped rather than left undefined.
int32_t NumberOfText(const QN::UniString& text) {
  // long long holds at least 64 bits, so "3000000000" is read whole and then clamped to
  // 2147483647. Longer numbers stop at the limit of long long and are clamped too. "12abc" gives
  // 12.
  long long value = std::strtoll(text.ToUtf8().c_str(), nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

// The number of attached actions "ActionList" announces; 0 for "EMPTY". Taken as unsigned: the entries are
// read one at a time, so a number beyond the body ends at the body's end.
uint32_t AnnouncedActionCount(const Header& header) {
  // "3" gives 3 and a text without digits gives 0. "-1" becomes 4294967295, which the readers'
  // loops cut short when the body runs out.
  const QN::UniString& text = header.Get("ActionList");
  return text == kEmpty ? 0 : static_cast<uint32_t>(NumberOfText(text));
}

}  // namespace

// Raises the flag but does not clear it, so a message that is already historical stays so whatever
// its type.
void ClientMail::ApplyHistoricalRuleForSending() {
  if (type_ != Type::Request && sent_ && !historical_) historical_ = true;
}

// Fills everything the two forms have in common; the body is left to the caller, since the forms
// encode actions differently. The number of actions goes into the header, so the body needs no
// count of its own.
void ClientMail::FillMessage(Orvane::Protocol::Message& message, bool withVersion) {
  message.SetMailId(id_);
  message.SetRead(read_);
  message.SetCopy(sent_);
  // Has to run before SetHistorical, or the message would carry the old flag while the record
  // holds the new one.
  ApplyHistoricalRuleForSending();
  message.SetHistorical(historical_);
  message.SetTimeStamp(repositoryTime_);
  Header header;
  header.Put("Sender", sender_);
  header.Put("SenderFullName", senderFullName_);
  header.Put("Recipient", JoinRecipientLogins(recipients_));
  header.Put("RecipientsFullName", recipientsFullName_);
  header.Put("SendingTime", QN::UniString::Printf("%d", sendingTime_));
  // Uses the raw field rather than GetParentMailId, so a message that starts a thread carries its
  // own id here.
  header.Put("ParentMailGuid", parentId_);
  if (withVersion) header.Put("Version", "1.0");
  header.Put("Importance", ImportanceText(importance_));
  header.Put("Type", TypeText(type_));
  header.Put("TextBody", body_.IsEmpty() ? kEmpty : body_);
  header.Put("ActionList",
             actions_.IsEmpty() ? kEmpty : QN::UniString::Printf("%u", static_cast<uint32_t>(actions_.GetSize())));
  message.SetMailHeader(header);
}

// Form A packs each action as its id followed by its disk record. The body is set only after all
// actions are written, so a failure returns before SetBody.
int32_t ClientMail::OrvaneMessageConvertFrom(Orvane::Protocol::Message& message) {
  FillMessage(message, /*withVersion=*/true);
  IO::MemoryOChannel body(0, 0, 0);
  for (const MailActionRef& action : actions_) {
    int32_t status = action->GetId().Write(body);
    if (status == 0) status = action->Write(body);
    if (status != 0) return status;
  }
  // The size is taken after the flush, so that it covers everything written.
  int32_t status = body.Flush();
  if (status != 0) return status;
  const uint32_t size = static_cast<uint32_t>(body.GetDataSize());
  message.SetBody(body.GetDestination(IO::MemoryOChannel::ChannelOwns), size);
  return 0;
}

// Form B packs each action as a UTF-8 id followed by its channel form, in network byte order.
// ReadMessageFormB must use the same settings.
Orvane::Protocol::Message& ClientMail::ConvertToOrvaneMessage(Orvane::Protocol::Message& message) {
  FillMessage(message, /*withVersion=*/false);
  QN::MemoryOBinaryChannel bytes;
  QN::BufferedOBinaryChannel buffered(bytes, 1024);
  QN::OChannelX channel(buffered, QN::GetNetworkByteOrderOProtocolX());
  for (const MailActionRef& action : actions_) {
    QN::OBinaryChannelUtilities::WriteUniStringAsUTF8(channel, action->GetId(), QN::UTF8Serialization::WithLength,
                                                      /*withByteOrderMark=*/false);
    action->Serialize(channel);
  }
  // Up to 1024 bytes may still sit in the buffered channel; without this flush the size and the
  // body would lack the end of the data.
  channel.Flush();
  const uint32_t size = static_cast<uint32_t>(bytes.GetSize());
  message.SetBody(bytes.GetBuffer(), size);
  return message;
}

void ClientMail::ReadMessageFields(const Orvane::Protocol::Message& message) {
  id_ = message.GetMailId();
  read_ = message.IsRead();
  sent_ = message.IsCopy();
  historical_ = message.IsHistorical();
  // A message carries neither of these two flags, so they are reset rather than left at old
  // values.
  out_ = false;
  modify_ = false;
  repositoryTime_ = message.GetTimeStamp();
  const Header header = message.GetMailHeader();
  sender_ = header.Get("Sender");
  senderFullName_ = header.Get("SenderFullName");
  // Any member could write any name into the header: the server's record of the sending session wins.
  const QN::UniString& received = message.GetServerSenderLogin();
  // If the header says "ann" and the server says "bob", both the login and the full name become
  // "bob", because the header's full name belongs to the claimed sender. An empty server login
  // leaves the header's names in place.
  if (!received.IsEmpty() && received != sender_) {
    QN::logger.Write(kSenderMismatch, id_, sender_, received);
    sender_ = received;
    senderFullName_ = received;
  }
  // Appends, so the record must have no recipients yet.
  SplitRecipientLogins(header.Get("Recipient"), recipients_);
  recipientsFullName_ = header.Get("RecipientsFullName");
  sendingTime_ = NumberOfText(header.Get("SendingTime"));
  importance_ = Importance::Low;
  header.Get("ParentMailGuid", &parentId_);
  importance_ = ImportanceOfText(header.Get("Importance"));
  // "Type" may be missing, and the message then stays at None; the plain Get calls are for keys
  // that must be present.
  type_ = Type::None;
  QN::UniString type;
  if (header.Get("Type", &type)) type_ = TypeOfText(type);
  const QN::UniString& body = header.Get("TextBody");
  body_ = body == kEmpty ? QN::UniString() : body;
}

int32_t ClientMail::OrvaneMessageConvertTo(const Orvane::Protocol::Message& message) {
  ReadMessageFields(message);
  // Closing the message here is a change made on this side, so modify_ is set with it. The form B
  // reader applies the same rule but leaves modify_ false.
  if (type_ != Type::Request && sent_) {
    historical_ = true;
    modify_ = true;
  }
  const uint32_t count = AnnouncedActionCount(message.GetMailHeader());
  if (count == 0) return 0;
  uint32_t size = 0;
  QN::CountedPtr<std::string> bytes = message.GetBody(size);
  // An empty body ends the reading with success, even if the header announced actions.
  if (size == 0) return 0;
  // Reads from the string that bytes holds, so bytes must stay in scope until the loop is done.
  IO::MemoryIChannel body(bytes->data(), size);
  for (uint32_t i = 0; i < count; ++i) {
    QN::UniString id;
    int32_t status = id.Read(body);
    if (status != 0) return status;
    MailActionRef action = CreateMailAction(id);
    if (action.IsNull()) return kDamagedRecord;
    if ((status = action->Read(body)) != 0) return status;
    // Reached only for an action read in full. Those added before a later failure stay in the
    // list, so a caller that gets a non-zero status holds a partly filled record.
    actions_.Push(action);
  }
  return 0;
}

ClientMail::ClientMail(const Orvane::Protocol::Message& message) { ReadMessageFormB(message); }

// Returns no status: a bad id or a body that ends early surfaces as an exception, and since the
// constructor is the caller, no message object results.
void ClientMail::ReadMessageFormB(const Orvane::Protocol::Message& message) {
  ReadMessageFields(message);
  if (type_ != Type::Request && sent_) historical_ = true;
  const uint32_t count = AnnouncedActionCount(message.GetMailHeader());
  if (count == 0) return;
  uint32_t size = 0;
  QN::CountedPtr<std::string> bytes = message.GetBody(size);
  if (size == 0) return;
  // Each of these three channels works on the one declared before it, so the order matters; they
  // are destroyed in reverse.
  QN::MemoryIBinaryChannel memory(bytes->data(), size);
  QN::BufferedIBinaryChannel buffered(memory, 1024);
  QN::IChannelX channel(buffered, QN::GetNetworkByteOrderIProtocolX());
  for (uint32_t i = 0; i < count; ++i) {
    QN::UniString id = QN::IBinaryChannelUtilities::ReadUniStringAsUTF8(
        channel, QN::UTF8Serialization::WithLength, /*skipByteOrderMark=*/false, /*rejectInvalid=*/false);
    actions_.Push(CreateAndDeserializeMailAction(id, channel));
  }
}

}  // namespace OVC
