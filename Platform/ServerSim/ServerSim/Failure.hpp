#pragma once

#include <cstdint>

namespace ServerSim {

// How a simulated call fails. The world only decides that a call fails and how; each client library turns
// the failure into its own exception (Unreachable becomes the communication failure of the client base,
// Refused the response-content refusal with Code, AlreadyExists the repository's already-exists variant...).
enum class FailureKind {
  None,
  Unreachable,           // the server does not answer: connecting throws
  Refused,               // the server refuses with the response code in Failure::code
  AuthenticationFailed,  // wrong login or password
  IncompatibleVersion,   // the server's version does not fit the client
  AlreadyExists,         // management: the object exists already
  InUse,                 // management: the object is in use
  NotFound,              // management: the object does not exist
  Validator,             // management: the object failed validation
  Generic,               // management: any other failure of the repository
  ConnectionLost,        // management: the repository connection broke
  ForcedOffline,         // the client was forced offline
  SendRefused,           // messaging: the server refuses a message as a whole, answering false
};

struct Failure {
  FailureKind kind = FailureKind::None;
  int32_t code = 0;

  explicit operator bool() const { return kind != FailureKind::None; }
  bool operator==(const Failure&) const = default;
};

// The canonical name of a failure kind, as scenario files write it ("unreachable", "refused", ...).
const char* GetFailureKindName(FailureKind kind);
// The kind named by `name`; FailureKind::None for an unknown name.
FailureKind ParseFailureKind(const char* name);

}  // namespace ServerSim
