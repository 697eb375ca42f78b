#pragma once

#include <cstdint>

namespace Orvane::Protocol {

// The signals a project's clients receive from the server (1, 4) and the internal signals a connection
// check raises to the host (7 to 12).
struct SignalId {
  enum Value : int32_t {
    MembersChanged = 1,
    NewMail = 4,
    SessionOnOtherComputer = 7,
    ProjectNotListed = 8,
    UserRefused = 9,
    ProjectMissing = 10,
    WriteRefused = 11,
    VersionMismatch = 12,
  };
};

}  // namespace Orvane::Protocol
