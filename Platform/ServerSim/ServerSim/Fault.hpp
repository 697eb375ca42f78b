#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QN/UniString.hpp>
#include <ServerSim/Failure.hpp>
#include <ServerSim/Gate.hpp>

namespace ServerSim {

// One injected fault: which calls it meets (server and operation), when (from the n-th matching call, for
// a number of calls or always) and what it does to them (hold them at a gate, slow them down, make them
// fail, or any mix: a held call waits out its delay after the gate opens, then fails).
//
//   world.Inject(Fault::On("srv1", "Authenticate").OnCall(2).Refuse(24));
//   auto gate = world.Hold("srv1", "GetProjects");
//   world.Inject(Fault::On("srv1").Always().Delay(20));  // a slow server
//
// The server is the name the server was built with, compared as host names are (IO::Socket::IsSameHostName), or
// "*" for every server; the operation is an operation
// name, "*" for every operation, or a prefix ending in '*' ("UserRepository.*").
//
// Thread rules: one thread at a time (a value type while it is being built). Once injected, the world owns it
// under its lock.
class Fault {
 public:
  static Fault On(const QN::UniString& server, std::string operation = "*");

  // The first matching call (1-based, counted from injection) that the fault meets.
  Fault& OnCall(uint32_t call);
  // How many matching calls the fault meets, from OnCall on; the default is 1.
  Fault& Times(uint32_t count);
  Fault& Always();

  Fault& Fail(FailureKind kind, int32_t code = 0);
  Fault& Unreachable() { return Fail(FailureKind::Unreachable); }
  Fault& Refuse(int32_t responseCode) { return Fail(FailureKind::Refused, responseCode); }
  Fault& RejectLogin() { return Fail(FailureKind::AuthenticationFailed); }
  Fault& IncompatibleVersion() { return Fail(FailureKind::IncompatibleVersion); }
  Fault& ForcedOffline() { return Fail(FailureKind::ForcedOffline); }
  // Holds each met call at `gate` until the test opens it.
  Fault& Hold(std::shared_ptr<Gate> gate);
  // Makes each met call take `ms` more of clock time (QN::Thread::Sleep on the calling thread): a test
  // clock makes the delay short, so only a benchmark at real speed waits it out in real time.
  Fault& Delay(int32_t ms);

  bool Matches(const QN::UniString& server, const std::string& operation) const;
  // Counts one matching call; returns whether the fault meets it.
  bool Meet();
  // Whether the fault can meet no further call.
  bool IsSpent() const;

  const Failure& GetFailure() const { return failure_; }
  const std::shared_ptr<Gate>& GetGate() const { return gate_; }
  int32_t GetDelay() const { return delayMs_; }

 private:
  Fault(QN::UniString server, std::string operation);

  QN::UniString server_;
  std::string operation_;
  uint32_t firstCall_ = 1;
  uint32_t count_ = 1;  // 0: always
  uint32_t seen_ = 0;
  Failure failure_;
  std::shared_ptr<Gate> gate_;
  int32_t delayMs_ = 0;
};

}  // namespace ServerSim
