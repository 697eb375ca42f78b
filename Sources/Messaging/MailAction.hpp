#pragma once

#include <cstdint>

#include <QN/Array.hpp>
#include <QN/IChannel.hpp>
#include <QN/IChannelX.hpp>
#include <QN/OChannel.hpp>
#include <QN/OChannelX.hpp>
#include <QN/Queue.hpp>
#include <QN/Ref.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/UniString.hpp>

namespace OVC {

class ClientMail;

// Something a message offers its receiver to do, of a kind the host defines. An action travels inside its
// message as its id followed by its own data, and the receiving side rebuilds it from the descriptor
// registered under that id (MailActionDescriptor, MailActionRegistry). Actions are always held by
// QN::CountedPtr, so copies of one message may share them across threads.
//
// A subclass sets its id in its constructor (SetId) and implements the four stored forms so that Read
// accepts what Write wrote and Deserialize what Serialize wrote.
//
// Thread rules: one thread at a time.
class MailAction {
 public:
  using ActionItems = QN::Array<QN::Pair<QN::UniString, QN::RunnableTask>>;

  virtual ~MailAction();
  MailAction(const MailAction&) = delete;
  MailAction& operator=(const MailAction&) = delete;

  // The id the action's descriptor is registered under.
  const QN::UniString& GetId() const { return id_; }

  // The channel form: texts as UTF-8, numbers in the channel's byte order. Failures throw.
  virtual void Serialize(QN::OChannelX& channel) = 0;
  virtual void Deserialize(QN::IChannelX& channel) = 0;
  // The versioned record: 0 or a channel status.
  virtual int32_t Write(QN::OChannel& channel) const = 0;
  // 0, -7003 (a version this reader does not know) or a channel status.
  virtual int32_t Read(QN::IChannel& channel) = 0;
  // Appends, for the received `mail`, pairs of a button label and the task to run when the user chooses it.
  virtual void GetActionItems(ClientMail& mail, ActionItems& items) = 0;

 protected:
  MailAction();
  void SetId(const QN::UniString& id) { id_ = id; }

 private:
  QN::UniString id_;
};

using MailActionRef = QN::CountedPtr<MailAction>;

}  // namespace OVC
