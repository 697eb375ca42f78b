/*
 * Copies and compares messages and moves them to and from two stored forms: the framed disk
 * record, which reports failures as status codes, and the channel form, which reports them by
 * exceptions. Neither form names its fields, so a writer and its reader must keep exactly the same
 * order and change together. In both, an action's id comes before its data, because the id decides
 * which object reads the rest. Both readers append to the recipient and action lists and so expect
 * a fresh record.
 */
#include "Messaging/ClientMail.hpp"

#include <QN/IBinaryChannelUtilities.hpp>
#include <QN/InputFrame.hpp>
#include <QN/OBinaryChannelUtilities.hpp>
#include <QN/OutputFrame.hpp>

#include "Base/LibraryExitList.hpp"
#include "Base/LoadTimeObject.hpp"
#include "Messaging/MailActionRegistry.hpp"
#include "Messaging/RecordResults.hpp"

namespace OVC {

namespace {

// Constant initialisation makes this storage available before any dynamic initialisation runs, so
// classInfo can bind to it early. The content exists only after BuildMailClassInfo.
constinit Inner::LoadTimeObject<QN::ClassInfo> mailClassInfo;

// The overloads let WriteFields pick the writer by each field's type. A size_t count would be
// ambiguous between bool and int32_t, so callers cast sizes to int32_t first.
int32_t WriteField(QN::OutputFrame& frame, const QN::UniString& text) { return text.Write(frame); }
int32_t WriteField(QN::OutputFrame& frame, bool flag) { return frame.Write(flag); }
int32_t WriteField(QN::OutputFrame& frame, int32_t number) { return frame.Write(number); }

// The targets are non-const references, so an enum field cannot bind to the int32_t overload.
// Importance and type are therefore read into plain integers and converted afterwards.
int32_t ReadField(QN::InputFrame& frame, QN::UniString& text) { return text.Read(frame); }
int32_t ReadField(QN::InputFrame& frame, bool& flag) { return frame.Read(flag); }
int32_t ReadField(QN::InputFrame& frame, int32_t& number) { return frame.Read(number); }

// Writes the fields in order and stops at the first non-zero status, which it returns.
template <typename... Fields>
int32_t WriteFields(QN::OutputFrame& frame, const Fields&... fields) {
  int32_t status = 0;
  ((status = status != 0 ? status : WriteField(frame, fields)), ...);
  return status;
}

// The reading twin of WriteFields: once a read fails, the remaining fields are not touched and
// keep the values they had.
template <typename... Fields>
int32_t ReadFields(QN::InputFrame& frame, Fields&... fields) {
  int32_t status = 0;
  ((status = status != 0 ? status : ReadField(frame, fields)), ...);
  return status;
}

// The length goes in front because texts follow one another without a separator; ReadText must use
// the matching settings.
void WriteText(QN::OChannelX& channel, const QN::UniString& text) {
  QN::OBinaryChannelUtilities::WriteUniStringAsUTF8(channel, text, QN::UTF8Serialization::WithLength,
                                                    /*withByteOrderMark=*/false);
}

QN::UniString ReadText(QN::IChannelX& channel) {
  return QN::IBinaryChannelUtilities::ReadUniStringAsUTF8(channel, QN::UTF8Serialization::WithLength,
                                                          /*skipByteOrderMark=*/false, /*rejectInvalid=*/false);
}

// An optional text: a false flag when empty, else a true flag and the text.
void WriteOptionalText(QN::OChannelX& channel, const QN::UniString& text) {
  channel.Write(!text.IsEmpty());
  if (!text.IsEmpty()) WriteText(channel, text);
}

// Reads the flag first, as no length or text follows a false one.
QN::UniString ReadOptionalText(QN::IChannelX& channel) {
  return channel.ReadBool() ? ReadText(channel) : QN::UniString();
}

// Reads a stored count and then that many entries, one at a time: the count is the input's and sizes
// nothing, so a count beyond the data ends at the first entry that fails. A negative count is damage.
template <typename ReadEntry>
int32_t ReadCountedEntries(QN::InputFrame& frame, ReadEntry readEntry) {
  int32_t count = 0;
  int32_t status = frame.Read(count);
  if (status != 0) return status;
  if (count < 0) return kDamagedRecord;
  // With a count of 1000 and two entries in the data, the third call fails and its status is
  // returned; the first two entries stay with the caller. A count of 0 returns 0.
  for (int32_t i = 0; i < count && status == 0; ++i) status = readEntry();
  return status;
}

// The channel form has no status to return, so the same damage that ReadCountedEntries reports as
// a result is thrown here.
[[noreturn]] void ThrowNegativeCount() {
  throw QN::DataIntegrityException("A stored count is negative.", __FILE__, __LINE__, kDamagedRecord);
}

}  // namespace

constinit const QN::ClassInfo& ClientMail::classInfo = mailClassInfo.Get();

// Must run before a record is written or read through classInfo. The destruction is registered
// after Build, so an exception from Build leaves none registered.
void Inner::BuildMailClassInfo(const char* row) {
  mailClassInfo.Build("Mail", QN::ClassVersion(1, 0));
  AtLibraryExit(row, [] { mailClassInfo.Destroy(); });
}

ClientMail::Importance::Value ToMailImportance(int32_t stored) {
  return stored == ClientMail::Importance::Medium || stored == ClientMail::Importance::High
             ? static_cast<ClientMail::Importance::Value>(stored)
             : ClientMail::Importance::Low;
}

// The result also serves as an index into kTypeTexts, so the upper bound must move with the enum
// and that table. A stored 6 or -1 becomes None.
ClientMail::Type::Value ToMailType(int32_t stored) {
  return stored >= ClientMail::Type::Normal && stored <= ClientMail::Type::RequestRevoked
             ? static_cast<ClientMail::Type::Value>(stored)
             : ClientMail::Type::None;
}

// "ann" and "bob" give "ann,bob,", and an empty list gives an empty text. The closing comma lets
// the splitter treat the last login like the others.
QN::UniString JoinRecipientLogins(const ClientMail::LoginList& logins) {
  QN::UniString text;
  for (const QN::UniString& login : logins) text.Append(login).Append(",");
  return text;
}

// Appends to the list without clearing it. For "ann,,bob" the commas at 3 and 4 yield "ann" and an
// empty login; "bob" has no comma after it and is dropped.
void SplitRecipientLogins(const QN::UniString& text, ClientMail::LoginList& logins) {
  size_t start = 0;
  for (size_t comma = text.FindFirst(u','); comma != QN::UniString::npos; comma = text.FindFirst(u',', start)) {
    logins.Push(text.GetSubstring(start, comma - start));
    start = comma + 1;
  }
}

ClientMail::ClientMail() = default;

// The members take their defaults before the assignment runs, and the assignment skips read_, so
// it stays false.
ClientMail::ClientMail(const ClientMail& other) { *this = other; }

// The fields are listed by hand: a new one must be added here or copies lose it. read_ is left out
// on purpose.
ClientMail& ClientMail::operator=(const ClientMail& other) {
  if (this == &other) return *this;
  id_ = other.id_;
  sent_ = other.sent_;
  out_ = other.out_;
  modify_ = other.modify_;
  historical_ = other.historical_;
  sender_ = other.sender_;
  senderFullName_ = other.senderFullName_;
  recipients_ = other.recipients_;
  recipientsFullName_ = other.recipientsFullName_;
  importance_ = other.importance_;
  type_ = other.type_;
  sendingTime_ = other.sendingTime_;
  repositoryTime_ = other.repositoryTime_;
  body_ = other.body_;
  actions_ = other.actions_;
  parentId_ = other.parentId_;
  return *this;
}

ClientMail::~ClientMail() = default;

ClientMail::ClientMail(QN::IChannelX& channel) { ReadChannelForm(channel); }

// The id is not consulted, so two messages from one sender with the same sending time count as
// equal.
bool ClientMail::operator==(const ClientMail& other) const {
  return sender_ == other.sender_ && sendingTime_ == other.sendingTime_;
}

// Only this getter hides a message's own id; the stored forms write parentId_ as it is.
QN::UniString ClientMail::GetParentMailId() const { return parentId_ == id_ ? QN::UniString() : parentId_; }

QN::UniString ClientMail::GetBodyTextWithoutLineBreaks() const {
  QN::UniString text = body_;
  // Each character is replaced separately, so the length stays the same and a "\r\n" pair becomes
  // two spaces.
  text.Replace(u"\n", u" ");
  text.Replace(u"\r", u" ");
  return text;
}

int32_t ClientMail::Write(QN::OChannel& channel) const {
  QN::OutputFrame frame(channel, classInfo, QN::FrameAccess::ThroughFrame);
  // Only main version 1 has a layout here; for another version the frame is closed without any
  // fields.
  if (frame.GetMajorVersion() != 1) return frame.Close();
  return frame.Finish(WriteVersion1(frame));
}

int32_t ClientMail::WriteVersion1(QN::OutputFrame& frame) const {
  int32_t status = WriteFields(frame, id_, read_, sent_, out_, modify_, sender_, senderFullName_,
                               static_cast<int32_t>(recipients_.GetSize()));
  // After a failure the loop runs on without writing, and the check below returns the first bad
  // status.
  for (const QN::UniString& login : recipients_) status = status != 0 ? status : login.Write(frame);
  if (status != 0) return status;
  status = WriteFields(frame, recipientsFullName_, sendingTime_, repositoryTime_, static_cast<int32_t>(importance_),
                       static_cast<int32_t>(type_), body_, static_cast<int32_t>(actions_.GetSize()));
  for (const MailActionRef& action : actions_) {
    if (status != 0) return status;
    status = WriteFields(frame, action->GetId());
    // An action's record is a frame of its own, written on the channel.
    status = status != 0 ? status : action->Write(frame.GetChannel());
  }
  return status != 0 ? status : WriteFields(frame, historical_, parentId_);
}

int32_t ClientMail::Read(QN::IChannel& channel) {
  QN::InputFrame frame(channel, classInfo, QN::FrameAccess::ThroughFrame);
  // The status comes first, since the version of a frame that did not open means nothing.
  if (frame.GetStatus() != 0) return frame.GetStatus();
  if (frame.GetMajorVersion() != 1) return kDamagedRecord;
  return frame.Finish(ReadVersion1(frame));
}

int32_t ClientMail::ReadVersion1(QN::InputFrame& frame) {
  int32_t status = ReadFields(frame, id_, read_, sent_, out_, modify_, sender_, senderFullName_);
  if (status == 0) status = ReadRecipients(frame);
  // These start at 0, so a read that fails before reaching them leaves Low and None in the record.
  int32_t importance = 0;
  int32_t type = 0;
  if (status == 0) {
    status = ReadFields(frame, recipientsFullName_, sendingTime_, repositoryTime_, importance, type);
    importance_ = ToMailImportance(importance);
    type_ = ToMailType(type);
  }
  if (status == 0) status = ReadFields(frame, body_);
  if (status == 0) status = ReadActions(frame);
  return status != 0 ? status : ReadFields(frame, historical_, parentId_);
}

int32_t ClientMail::ReadRecipients(QN::InputFrame& frame) {
  return ReadCountedEntries(frame, [&] {
    QN::UniString login;
    int32_t status = login.Read(frame);
    if (status == 0) recipients_.Push(login);
    return status;
  });
}

int32_t ClientMail::ReadActions(QN::InputFrame& frame) {
  return ReadCountedEntries(frame, [&] {
    QN::UniString id;
    int32_t status = id.Read(frame);
    if (status != 0) return status;
    MailActionRef action = CreateMailAction(id);
    // Without an object for this id nothing can read the record that follows, so reading stops
    // here. An action joins the list only after its own record was read in full.
    if (action.IsNull()) return kDamagedRecord;
    // An action's record is a frame of its own, read from the channel.
    if ((status = action->Read(frame.GetChannel())) == 0) actions_.Push(action);
    return status;
  });
}

// Not const, because the historical rule below may change the record.
void ClientMail::Serialize(QN::OChannelX& channel) {
  WriteText(channel, id_);
  channel.Write(read_);
  channel.Write(sent_);
  channel.Write(out_);
  channel.Write(modify_);
  WriteText(channel, sender_);
  WriteText(channel, senderFullName_);
  WriteText(channel, JoinRecipientLogins(recipients_));
  WriteText(channel, recipientsFullName_);
  channel.Write(sendingTime_);
  channel.Write(repositoryTime_);
  channel.Write(static_cast<int32_t>(importance_));
  channel.Write(static_cast<int32_t>(type_));
  WriteOptionalText(channel, body_);
  channel.Write(!actions_.IsEmpty());
  if (!actions_.IsEmpty()) {
    channel.Write(static_cast<uint32_t>(actions_.GetSize()));
    for (const MailActionRef& action : actions_) {
      WriteText(channel, action->GetId());
      action->Serialize(channel);
    }
  }
  // Must come before historical_ is written, so that the stored flag and the record agree. A sent
  // Normal message becomes historical; a sent Request, or a message not marked as sent, keeps its
  // flag.
  if (type_ != Type::Request && sent_) historical_ = true;
  channel.Write(historical_);
  WriteOptionalText(channel, parentId_);
}

// Needs no checks between the reads, as a failure throws. It runs from the constructor, so a
// failure leaves no half-read message behind.
void ClientMail::ReadChannelForm(QN::IChannelX& channel) {
  id_ = ReadText(channel);
  read_ = channel.ReadBool();
  sent_ = channel.ReadBool();
  out_ = channel.ReadBool();
  modify_ = channel.ReadBool();
  sender_ = ReadText(channel);
  senderFullName_ = ReadText(channel);
  SplitRecipientLogins(ReadText(channel), recipients_);
  recipientsFullName_ = ReadText(channel);
  sendingTime_ = channel.ReadInt();
  repositoryTime_ = channel.ReadInt();
  importance_ = ToMailImportance(channel.ReadInt());
  type_ = ToMailType(channel.ReadInt());
  body_ = ReadOptionalText(channel);
  // The flag mirrors Serialize: when it is false, no count follows and the next value is
  // historical_.
  if (channel.ReadBool()) {
    // One action at a time: the count is the input's and sizes nothing.
    int32_t count = channel.ReadInt();
    if (count < 0) ThrowNegativeCount();
    for (int32_t i = 0; i < count; ++i) {
      QN::UniString id = ReadText(channel);
      actions_.Push(CreateAndDeserializeMailAction(id, channel));
    }
  }
  historical_ = channel.ReadBool();
  parentId_ = ReadOptionalText(channel);
}

}  // namespace OVC
