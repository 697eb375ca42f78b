#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QN/UniString.hpp>

namespace ServerSim {

// The signals a project's clients receive.
enum class Signal : int32_t { MembersChanged = 1, NewMail = 4 };

// One stored message of a project with the read and historical state of each recipient.
struct StoredMessage {
  QN::UniString id;
  QN::UniString sender;  // the login of the session that sent it, whatever the header names
  std::vector<std::pair<QN::UniString, QN::UniString>> header;
  std::string body;
  int64_t timeStamp = 0;
  std::map<QN::UniString, bool> readBy;      // recipient login -> read
  std::map<QN::UniString, bool> historical;  // recipient login -> historical
};

// A presence message of the messaging service.
struct PresenceMessage {
  QN::UniString projectId;
  QN::UniString login;
  int32_t state = 0;
};

}  // namespace ServerSim
