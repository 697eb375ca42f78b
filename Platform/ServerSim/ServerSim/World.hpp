#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QN/Lock.hpp>
#include <QN/Synchronized.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UniString.hpp>
#include <ServerSim/Admission.hpp>
#include <ServerSim/CallLog.hpp>
#include <ServerSim/ClientMachine.hpp>
#include <ServerSim/Directory.hpp>
#include <ServerSim/Fault.hpp>
#include <ServerSim/Server.hpp>

namespace ServerSim {

// Everything the world holds.
struct State {
  std::vector<Server> servers;
  ClientMachine machine;

  // The server of that key, the keys compared as host names are (IO::Socket::IsSameHostName).
  Server* FindServer(const QN::UniString& key);
  const Server* FindServer(const QN::UniString& key) const;
};

// The simulated network: the collaboration servers, the local machine and the client base's caches, the
// injected faults and the log of every call. The stand-in client libraries find the world of the process
// with World::Current(); a test installs its own (ScopedWorld) so that each test starts clean.
//
// A client operation goes in three steps: Admit() records the call and picks the faults that meet it
// (under the lock); Admission::Proceed() waits at their gates and reports the failure (on the calling
// thread, outside the lock, so the caller's threads do real waiting); then Read() or Write() carries the
// operation out on the state (under the lock again).
//
// Thread rules: any thread. The functions given to Read() and Write() run under the world's lock: they must
// not block or call back into the world.
class World {
 public:
  class Builder;

  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world the client libraries of this process talk to; an empty world until one is installed.
  static std::shared_ptr<World> Current();
  // Makes `world` current and returns the previous one.
  static std::shared_ptr<World> Install(std::shared_ptr<World> world);

  // Replaces the resolution of addresses (null: back to the world's own servers).
  void SetDirectory(std::shared_ptr<const Directory> directory);
  std::optional<Endpoint> Resolve(const QN::UniString& host, uint16_t port) const;

  void Inject(Fault fault);
  // Holds the next call of `operation` on `server` at a new gate, which the caller opens.
  std::shared_ptr<Gate> Hold(const QN::UniString& server, const std::string& operation);
  void ClearFaults();
  // Opens every gate of every fault injected so far, so no thread stays held.
  void OpenAllGates();
  // The name of a gate (its fault's server and operation) that has been holding a call for `limit` of real time
  // or longer; none when no gate has.
  std::optional<std::string> FindGateHoldingLongerThan(std::chrono::milliseconds limit) const;

  // Records the call and returns what the faults do to it. `server` is a server key (empty for an address
  // that leads nowhere, which only faults on "*" meet).
  Admission Admit(const QN::UniString& server, std::string operation, std::vector<QN::UniString> arguments = {});

  uint32_t CountCalls(const QN::UniString& server, const std::string& operation) const;
  std::vector<CallRecord> FindCalls(const QN::UniString& server, const std::string& operation) const;
  void ClearCalls();

  template <typename F>
  auto Read(F&& f) const {
    QN::Synchronized hold(lock_);
    return std::forward<F>(f)(static_cast<const State&>(state_));
  }
  template <typename F>
  auto Write(F&& f) {
    QN::Synchronized hold(lock_);
    return std::forward<F>(f)(state_);
  }

  // Signals for a project's clients. A subscriber names the server (its key), the project (by name, without
  // regard to case) and the login its client works as; RaiseSignal hands the signal to every subscriber of
  // the project but those of `exceptLogin` (the client that caused it), on the raising thread and outside the
  // world's lock. The protocol client raises NewMail when a message is sent and MembersChanged when a
  // session starts, ends or changes its attributes; tests raise what they need.
  using SignalHandler = std::function<void(Signal)>;
  uint64_t Subscribe(const QN::UniString& server, const QN::UniString& projectName, const QN::UniString& login,
                     SignalHandler handler);
  void Unsubscribe(uint64_t subscription);
  void RaiseSignal(const QN::UniString& server, const QN::UniString& projectId, Signal signal,
                   const QN::UniString& exceptLogin = QN::UniString());

  // A copy of one server's state, for tests and the sample host.
  std::optional<Server> GetServer(const QN::UniString& key) const;
  std::vector<QN::UniString> GetServerKeys() const;

 private:
  friend class Builder;

  std::optional<Endpoint> ResolveOwn(const QN::UniString& host, uint16_t port) const;
  std::vector<std::shared_ptr<Gate>> GetGates() const QN_EXCLUDES(lock_);

  mutable QN::Lock lock_;
  State state_ QN_GUARDED_BY(lock_);
  std::vector<Fault> faults_ QN_GUARDED_BY(lock_);
  std::vector<std::shared_ptr<Gate>> gates_ QN_GUARDED_BY(lock_);
  CallLog calls_ QN_GUARDED_BY(lock_);
  std::shared_ptr<const Directory> directory_ QN_GUARDED_BY(lock_);
  struct Subscription {
    uint64_t id;
    QN::UniString server;
    QN::UniString projectName;
    QN::UniString login;
    SignalHandler handler;
  };
  std::vector<Subscription> subscriptions_ QN_GUARDED_BY(lock_);
  uint64_t nextSubscription_ QN_GUARDED_BY(lock_) = 1;
};

// Installs a world for the length of a scope (a test), then opens its gates and puts the previous world back.
class ScopedWorld {
 public:
  explicit ScopedWorld(std::shared_ptr<World> world);
  ~ScopedWorld();
  ScopedWorld(const ScopedWorld&) = delete;
  ScopedWorld& operator=(const ScopedWorld&) = delete;

  World& operator*() const { return *world_; }
  World* operator->() const { return world_.get(); }
  const std::shared_ptr<World>& Get() const { return world_; }

 private:
  std::shared_ptr<World> world_;
  std::shared_ptr<World> previous_;
};

// A new identifier in the text form of a Guid.
QN::UniString NewId();

}  // namespace ServerSim
