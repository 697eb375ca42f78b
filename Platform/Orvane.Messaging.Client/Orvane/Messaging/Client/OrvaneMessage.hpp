#pragma once

#include <cstdint>

#include <QN/UniString.hpp>

namespace Orvane::Messaging::Client {

// One message of the messaging service. A presence message (type Presence) names the user who is online
// in its sender name (the login) and the user's id and the project's id in its subject ("userId/projectId"),
// so that sender name, "/", subject reads "login/userId/projectId".
//
// Thread rules: one thread at a time (a value type).
class OrvaneMessage {
 public:
  enum Type : int32_t { Presence = 1 };

  OrvaneMessage() = default;
  OrvaneMessage(int32_t type, QN::UniString senderName, QN::UniString subject)
      : type_(type), senderName_(std::move(senderName)), subject_(std::move(subject)) {}

  int32_t GetType() const { return type_; }
  const QN::UniString& GetSenderName() const { return senderName_; }
  const QN::UniString& GetSubject() const { return subject_; }

 private:
  int32_t type_ = 0;
  QN::UniString senderName_;
  QN::UniString subject_;
};

}  // namespace Orvane::Messaging::Client
