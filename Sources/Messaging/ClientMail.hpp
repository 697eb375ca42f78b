#pragma once

#include <cstdint>

#include <Orvane/Protocol/Message.hpp>
#include <QN/Array.hpp>
#include <QN/ClassInfo.hpp>
#include <QN/IChannel.hpp>
#include <QN/IChannelX.hpp>
#include <QN/InputFrame.hpp>
#include <QN/OChannel.hpp>
#include <QN/OChannelX.hpp>
#include <QN/OutputFrame.hpp>
#include <QN/UniString.hpp>

#include "Messaging/MailAction.hpp"

namespace OVC {

// One message between the members of an opened shared project, with the actions attached to it. A plain
// value: copies share the action objects (counted atomically), so copies of one message may live on
// different threads.
//
// Stored forms:
// - the versioned disk record of class "Mail" 1.0 (Write, Read), which the inbox and outbox files hold;
// - the channel form (Serialize, the constructor from a QN::IChannelX), for the host's own storage;
// - the two server message forms (ClientMailMessageForms.cpp): form A (OrvaneMessageConvertFrom,
//   OrvaneMessageConvertTo), which the message client sends, and form B (ConvertToOrvaneMessage, the
//   constructor from a message), which the management tool's notices use. A message carries the header key
//   "Version" in form A only.
// Messaging/README.md lays the forms out field by field.
//
// Counts read from stored or received data never size an allocation: entries are read one at a time, so a
// count beyond the data ends at the first read that fails, with that read's result; a negative count is a
// damaged record (-7003).
//
// Thread rules: one thread at a time (a value type).
class ClientMail {
 public:
  struct Importance {
    enum Value : int32_t { Low = 1, Medium = 2, High = 3 };
  };
  struct Type {
    enum Value : int32_t {
      None = 0,
      Normal = 1,
      Request = 2,  // an ownership request
      RequestAccepted = 3,
      RequestDenied = 4,
      RequestRevoked = 5,
    };
  };
  using LoginList = QN::PagedArray<QN::UniString, 8>;
  using ActionList = QN::PagedArray<MailActionRef, 8>;

  // The disk record's class: "Mail" 1.0.
  static const QN::ClassInfo& classInfo;

  ClientMail();
  // Copies every field but the read flag: a copy is unread.
  ClientMail(const ClientMail& other);
  // Copies every field but the read flag, which keeps this record's value. The actions are shared.
  ClientMail& operator=(const ClientMail& other);
  ~ClientMail();

  // Reads the channel form. Failures throw (the channel's exceptions; an action id without a descriptor:
  // QN::NullReferenceException; a negative action count: QN::DataIntegrityException with id -7003).
  explicit ClientMail(QN::IChannelX& channel);
  // Reads server message form B. Every failure throws: a missing required header key
  // (QN::IllegalReferenceException), the body's channel, an unregistered action id.
  explicit ClientMail(const Orvane::Protocol::Message& message);

  // Equal when the sender logins and the sending times are; no other field takes part.
  bool operator==(const ClientMail& other) const;
  bool operator!=(const ClientMail& other) const { return !(*this == other); }

  const QN::UniString& GetId() const { return id_; }
  void SetId(const QN::UniString& id) { id_ = id; }
  // The id of the thread's first message: empty when it is this message's own id (or none was set).
  QN::UniString GetParentMailId() const;
  void SetParentMailId(const QN::UniString& id) { parentId_ = id; }
  Importance::Value GetImportance() const { return importance_; }
  void SetImportance(Importance::Value importance) { importance_ = importance; }
  Type::Value GetType() const { return type_; }
  void SetType(Type::Value type) { type_ = type; }
  bool IsRead() const { return read_; }
  // Sets the read flag; nothing clears it.
  void SetRead() { read_ = true; }
  const QN::UniString& GetSender() const { return sender_; }
  void SetSender_(const QN::UniString& login) { sender_ = login; }
  const QN::UniString& GetSenderFullName() const { return senderFullName_; }
  void SetSenderFullName_(const QN::UniString& name) { senderFullName_ = name; }
  const LoginList& GetRecipientsLoginName() const { return recipients_; }
  void SetRecipientsLoginName(const LoginList& logins) { recipients_ = logins; }
  const QN::UniString& GetRecipientsFullName() const { return recipientsFullName_; }
  void SetRecipientsFullName(const QN::UniString& names) { recipientsFullName_ = names; }
  // The base library's clock (TIGetTime) when the user sent the message.
  const int32_t& GetSendingTime() const { return sendingTime_; }
  void SetSendingTime(const int32_t& time) { sendingTime_ = time; }
  // The server's time stamp of the message; set only by the readers.
  int32_t GetRepositoryTime() const { return repositoryTime_; }
  const QN::UniString& GetBodyText() const { return body_; }
  void SetBodyText(const QN::UniString& body) { body_ = body; }
  // The body with every line feed and carriage return turned into a space.
  QN::UniString GetBodyTextWithoutLineBreaks() const;
  const ActionList& GetActionList() const { return actions_; }
  // Replaces the list with a copy that shares the action objects.
  void SetActionList(const ActionList& actions) { actions_ = actions; }
  // The sending user's own copy of a message the user sent; travels as the server message's copy flag.
  bool IsSent() const { return sent_; }
  void SetSent(bool sent) { sent_ = sent; }
  bool IsOut() const { return out_; }
  void SetOut(bool out) { out_ = out; }
  bool IsHistorical() const { return historical_; }
  // Closes the message; nothing reopens it.
  void SetHistorical() { historical_ = true; }
  // A local change the server has not been told of yet.
  bool IsModify() const { return modify_; }
  void SetModify(bool modify) { modify_ = modify; }

  // Writes the disk record. 0, or the first non-zero channel status (the later fields are not written).
  // An empty action reference throws QN::NullReferenceException "Null reference.".
  int32_t Write(QN::OChannel& channel) const;
  // Reads the disk record into this record, appending recipients and actions: meant for a freshly made
  // record. 0, -7003 (another main version, an action id without a descriptor, a negative count) or the
  // first non-zero channel status; what was read before a failure stays.
  int32_t Read(QN::IChannel& channel);
  // Writes the channel form; failures throw. A sent message that is not an ownership request becomes
  // historical first (in this record too).
  void Serialize(QN::OChannelX& channel);

  // Fills `message` in form A; the historical rule of Serialize applies. 0, or the first non-zero status of
  // writing an action (the message then has its fields and header but no body).
  int32_t OrvaneMessageConvertFrom(Orvane::Protocol::Message& message);
  // Fills `message` in form B and returns it; failures throw.
  Orvane::Protocol::Message& ConvertToOrvaneMessage(Orvane::Protocol::Message& message);
  // Reads form A into this freshly made record. 0, -7003 (an unregistered action id) or the body channel's
  // status; a missing required header key throws QN::IllegalReferenceException.
  int32_t OrvaneMessageConvertTo(const Orvane::Protocol::Message& message);

 private:
  int32_t WriteVersion1(QN::OutputFrame& frame) const;
  int32_t ReadVersion1(QN::InputFrame& frame);
  int32_t ReadRecipients(QN::InputFrame& frame);
  int32_t ReadActions(QN::InputFrame& frame);
  void ReadChannelForm(QN::IChannelX& channel);

  // The server message forms (ClientMailMessageForms.cpp).
  void ApplyHistoricalRuleForSending();
  void FillMessage(Orvane::Protocol::Message& message, bool withVersion);
  // Steps shared by both readers: the typed fields and every header key but "ActionList".
  void ReadMessageFields(const Orvane::Protocol::Message& message);
  void ReadMessageFormB(const Orvane::Protocol::Message& message);

  QN::UniString id_;
  QN::UniString parentId_;
  Importance::Value importance_ = Importance::Low;
  Type::Value type_ = Type::None;
  bool read_ = false;
  QN::UniString sender_;
  QN::UniString senderFullName_;
  LoginList recipients_;
  QN::UniString recipientsFullName_;
  int32_t sendingTime_ = 0;
  int32_t repositoryTime_ = 0;
  QN::UniString body_;
  ActionList actions_;
  bool sent_ = false;
  bool out_ = false;
  bool historical_ = false;
  bool modify_ = false;
};

// Normalising stored values: 2 and 3 stay, everything else is low; 1 to 5 stay, everything else is none.
ClientMail::Importance::Value ToMailImportance(int32_t stored);
ClientMail::Type::Value ToMailType(int32_t stored);
// The recipients' logins as one text, each followed by ","; and back: each piece that ends at a "," is one
// login (empty pieces too), text after the last "," is dropped.
QN::UniString JoinRecipientLogins(const ClientMail::LoginList& logins);
void SplitRecipientLogins(const QN::UniString& text, ClientMail::LoginList& logins);

namespace Inner {
// The load-order row of the record's class information "Mail" 1.0 (LibraryLoad.cpp).
void BuildMailClassInfo(const char* row);
}  // namespace Inner

}  // namespace OVC
