#pragma once

#include <cstdint>

#include <OVCB/ReadProjectConnectionBase.hpp>

namespace OVCB {

class GetLogEventsService;
class TemporaryProjectConnectionManager;

// A read connection on a temporary connection manager: open while the manager has its read session.
//
// REQUIRES: the manager outlives the connection.
// Thread rules: one thread at a time.
class TemporaryReadProjectConnection : public ReadProjectConnectionBase {
 public:
  explicit TemporaryReadProjectConnection(TemporaryProjectConnectionManager* manager);

  bool IsOpen() const;
  // Runs the service on the server. Returns 0, or the server's refusal code; throws what the protocol
  // client throws when the server cannot be reached.
  int32_t Invoke(GetLogEventsService& service);

 private:
  TemporaryProjectConnectionManager* manager_;
};

}  // namespace OVCB
