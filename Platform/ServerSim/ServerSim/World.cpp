/*
 * Keeps the process's current world and, inside each world, its servers, signal subscriptions,
 * injected faults and call log, all guarded by that world's one lock. A host and port become an
 * endpoint through Resolve; an operation passes through Admit, which logs it and returns the
 * gates, delay and failure its faults ask for. Directories, signal handlers and gates are called
 * after the lock is released, on copies taken under it. ScopedWorld installs a world for a scope
 * and puts the former one back.
 */
#include <ServerSim/World.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <uuid/uuid.h>

#include <IO/Socket/HostName.hpp>
#include <QN/Thread.hpp>
#include <ServerSim/OperationNames.hpp>

namespace ServerSim {

namespace {

// This lock covers only the pointer; what the world holds is under the world's own lock_.
struct CurrentWorld {
  QN::Lock lock;
  std::shared_ptr<World> world QN_GUARDED_BY(lock);
};

// Never destroyed: the library's detached worker threads (background status checks) may still reach for the
// world while the process exits and its statics go.
CurrentWorld& Current() {
  static CurrentWorld* current = new CurrentWorld;
  return *current;
}

}  // namespace

Server* State::FindServer(const QN::UniString& key) {
  for (Server& s : servers) {
    if (IO::Socket::IsSameHostName(s.key, key)) return &s;
  }
  return nullptr;
}

const Server* State::FindServer(const QN::UniString& key) const { return const_cast<State*>(this)->FindServer(key); }

World::World() = default;

// Gates are shared and can outlive the world, so whoever still waits at one is let go here.
World::~World() { OpenAllGates(); }

// Creates a world on first use, and again after a null one was installed, so the result is never
// null. The caller's share keeps its world alive even when another is installed meanwhile.
std::shared_ptr<World> World::Current() {
  CurrentWorld& current = ServerSim::Current();
  QN::Synchronized hold(current.lock);
  if (!current.world) current.world = std::make_shared<World>();
  return current.world;
}

std::shared_ptr<World> World::Install(std::shared_ptr<World> world) {
  CurrentWorld& current = ServerSim::Current();
  QN::Synchronized hold(current.lock);
  // After the swap the parameter holds the former world, or null. Returning it leaves its release
  // to the caller, outside this lock, where its destructor may open gates.
  std::swap(current.world, world);
  return world;
}

void World::SetDirectory(std::shared_ptr<const Directory> directory) {
  QN::Synchronized hold(lock_);
  directory_ = std::move(directory);
}

// The directory is called without lock_, so one that comes back to ResolveOwn does not find the
// lock already held.
std::optional<Endpoint> World::Resolve(const QN::UniString& host, uint16_t port) const {
  std::shared_ptr<const Directory> directory;
  {
    QN::Synchronized hold(lock_);
    directory = directory_;
  }
  if (directory) return directory->Resolve(host, port);
  return ResolveOwn(host, port);
}

std::optional<Endpoint> World::ResolveOwn(const QN::UniString& host, uint16_t port) const {
  QN::Synchronized hold(lock_);
  for (const Server& server : state_.servers) {
    // A server that answers to the host but not to the port does not end the search; a later one
    // sharing the alias may own the port.
    if (!server.AnswersTo(host)) continue;
    for (size_t m = 0; m < server.modules.size(); ++m) {
      const Module& module = server.modules[m];
      for (int role = 0; role < 3; ++role) {
        if (module.ports[static_cast<size_t>(role)] == port) {
          return Endpoint{server.key, port, static_cast<int>(m), static_cast<PortRole>(role)};
        }
      }
      for (const Service& service : module.services) {
        // A service port has no role of its own and is reported as Model.
        if (service.port == port) return Endpoint{server.key, port, static_cast<int>(m), PortRole::Model};
      }
    }
    // Zero means no redirect is set, so it must not match a request for port 0. The index -1 tells
    // the caller that no module stands behind the endpoint.
    if (server.redirectPort != 0 && server.redirectPort == port) {
      return Endpoint{server.key, port, -1, PortRole::Model};
    }
  }
  return std::nullopt;
}

uint64_t World::Subscribe(const QN::UniString& server, const QN::UniString& projectName, const QN::UniString& login,
                          SignalHandler handler) {
  QN::Synchronized hold(lock_);
  subscriptions_.push_back({nextSubscription_, server, projectName, login, std::move(handler)});
  return nextSubscription_++;
}

void World::Unsubscribe(uint64_t subscription) {
  QN::Synchronized hold(lock_);
  std::erase_if(subscriptions_, [&](const Subscription& s) { return s.id == subscription; });
}

// An unknown server or project raises nothing. Handlers are copied under the lock and run after
// it, so they may subscribe or unsubscribe themselves; in return, a handler can still run once
// just after another thread has unsubscribed it.
void World::RaiseSignal(const QN::UniString& server, const QN::UniString& projectId, Signal signal,
                        const QN::UniString& exceptLogin) {
  std::vector<SignalHandler> handlers;
  {
    QN::Synchronized hold(lock_);
    Server* found = state_.FindServer(server);
    Module* module = found != nullptr ? found->FindModuleOfProject(projectId) : nullptr;
    if (module == nullptr) return;
    // Subscriptions carry the project's name, not its id. The module was found by this same id, so
    // the lookup cannot be null here.
    const QN::UniString name = module->FindProject(projectId)->name;
    for (const Subscription& s : subscriptions_) {
      if (IO::Socket::IsSameHostName(s.server, server) && s.projectName.IsEqual(name, QN::CaseInsensitive) &&
          (exceptLogin.IsEmpty() || !s.login.IsEqual(exceptLogin, QN::CaseInsensitive))) {
        handlers.push_back(s.handler);
      }
    }
  }
  for (const SignalHandler& handler : handlers) handler(signal);
}

void World::Inject(Fault fault) {
  QN::Synchronized hold(lock_);
  // Gates are also kept apart from the faults, since a spent or cleared fault goes while a caller
  // may still wait at its gate. This must read the fault before the move below.
  if (fault.GetGate()) gates_.push_back(fault.GetGate());
  faults_.push_back(std::move(fault));
}

std::shared_ptr<Gate> World::Hold(const QN::UniString& server, const std::string& operation) {
  auto gate = std::make_shared<Gate>();
  Inject(Fault::On(server, operation).Hold(gate));
  return gate;
}

void World::ClearFaults() {
  QN::Synchronized hold(lock_);
  faults_.clear();
}

std::vector<std::shared_ptr<Gate>> World::GetGates() const {
  QN::Synchronized hold(lock_);
  return gates_;
}

void World::OpenAllGates() {
  for (const auto& gate : GetGates()) gate->Open();
}

std::optional<std::string> World::FindGateHoldingLongerThan(std::chrono::milliseconds limit) const {
  for (const auto& gate : GetGates()) {
    const std::optional<std::chrono::milliseconds> held = gate->GetLongestHold();
    if (held && *held >= limit) return gate->GetName();
  }
  return std::nullopt;
}

// Combines the faults that apply to one call: gates are collected, delays add up (100 ms and 50 ms
// give 150) and the first failure in order of injection wins. The call is logged even when it is
// to fail.
Admission World::Admit(const QN::UniString& server, std::string operation, std::vector<QN::UniString> arguments) {
#ifndef NDEBUG
  // A scenario checks its faults' operations against the list: a call missing from it could never be met.
  if (!IsKnownOperation(operation)) {
    std::fprintf(stderr, "ServerSim: the operation \"%s\" is missing from OperationNames.cpp\n", operation.c_str());
    std::abort();
  }
#endif
  QN::Synchronized hold(lock_);
  std::vector<std::shared_ptr<Gate>> gates;
  int32_t delayMs = 0;
  Failure failure;
  for (Fault& fault : faults_) {
    // Meet runs only after Matches agrees, so calls of other operations leave the fault untouched.
    if (!fault.Matches(server, operation) || !fault.Meet()) continue;
    if (fault.GetGate()) gates.push_back(fault.GetGate());
    delayMs += fault.GetDelay();
    if (fault.GetFailure() && !failure) failure = fault.GetFailure();
  }
  // Spent faults go only after the loop, so one used up by this very call still takes effect on
  // it.
  std::erase_if(faults_, [](const Fault& f) { return f.IsSpent(); });
  calls_.Add(CallRecord{server, std::move(operation), std::move(arguments), QN::Thread::GetCurrentThreadId()});
  return Admission(std::move(gates), delayMs, failure);
}

uint32_t World::CountCalls(const QN::UniString& server, const std::string& operation) const {
  QN::Synchronized hold(lock_);
  return calls_.Count(server, operation);
}

std::vector<CallRecord> World::FindCalls(const QN::UniString& server, const std::string& operation) const {
  QN::Synchronized hold(lock_);
  return calls_.Find(server, operation);
}

void World::ClearCalls() {
  QN::Synchronized hold(lock_);
  calls_.Clear();
}

// Returns a copy, which can be read without the lock but does not follow later changes.
std::optional<Server> World::GetServer(const QN::UniString& key) const {
  QN::Synchronized hold(lock_);
  const Server* server = state_.FindServer(key);
  if (server == nullptr) return std::nullopt;
  return *server;
}

std::vector<QN::UniString> World::GetServerKeys() const {
  QN::Synchronized hold(lock_);
  std::vector<QN::UniString> keys;
  for (const Server& s : state_.servers) keys.push_back(s.key);
  return keys;
}

// Install reads world_, so world_ must be declared before previous_: members are initialised in
// order of declaration.
ScopedWorld::ScopedWorld(std::shared_ptr<World> world) : world_(std::move(world)), previous_(World::Install(world_)) {}

ScopedWorld::~ScopedWorld() {
  world_->OpenAllGates();
  World::Install(previous_);
}

QN::UniString NewId() {
  uuid_t id;
  uuid_generate(id);
  // 36 characters of text and the closing null.
  char text[37];
  uuid_unparse_upper(id, text);
  return QN::UniString(text);
}

}  // namespace ServerSim
