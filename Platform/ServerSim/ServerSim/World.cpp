#include <ServerSim/World.hpp>

#include <algorithm>

#include <uuid/uuid.h>

namespace ServerSim {

namespace {

std::mutex currentMutex;
std::shared_ptr<World> currentWorld;  // guarded by currentMutex

}  // namespace

Server* State::FindServer(const QN::UniString& key) {
  for (Server& s : servers) {
    if (s.key.IsEqual(key, QN::CaseInsensitive)) return &s;
  }
  return nullptr;
}

const Server* State::FindServer(const QN::UniString& key) const { return const_cast<State*>(this)->FindServer(key); }

World::World() = default;

World::~World() { OpenAllGates(); }

std::shared_ptr<World> World::Current() {
  std::lock_guard lock(currentMutex);
  if (!currentWorld) currentWorld = std::make_shared<World>();
  return currentWorld;
}

std::shared_ptr<World> World::Install(std::shared_ptr<World> world) {
  std::lock_guard lock(currentMutex);
  std::swap(currentWorld, world);
  return world;
}

void World::SetDirectory(std::shared_ptr<const Directory> directory) {
  std::lock_guard lock(mutex_);
  directory_ = std::move(directory);
}

std::optional<Endpoint> World::Resolve(const QN::UniString& host, uint16_t port) const {
  std::shared_ptr<const Directory> directory;
  {
    std::lock_guard lock(mutex_);
    directory = directory_;
  }
  if (directory) return directory->Resolve(host, port);
  return ResolveOwn(host, port);
}

std::optional<Endpoint> World::ResolveOwn(const QN::UniString& host, uint16_t port) const {
  std::lock_guard lock(mutex_);
  for (const Server& server : state_.servers) {
    if (!server.AnswersTo(host)) continue;
    for (size_t m = 0; m < server.modules.size(); ++m) {
      const Module& module = server.modules[m];
      for (int role = 0; role < 3; ++role) {
        if (module.ports[static_cast<size_t>(role)] == port) {
          return Endpoint{server.key, port, static_cast<int>(m), static_cast<PortRole>(role)};
        }
      }
      for (const Service& service : module.services) {
        if (service.port == port) return Endpoint{server.key, port, static_cast<int>(m), PortRole::Model};
      }
    }
    if (server.redirectPort != 0 && server.redirectPort == port) {
      return Endpoint{server.key, port, -1, PortRole::Model};
    }
  }
  return std::nullopt;
}

void World::Inject(Fault fault) {
  std::lock_guard lock(mutex_);
  if (fault.GetGate()) gates_.push_back(fault.GetGate());
  faults_.push_back(std::move(fault));
}

std::shared_ptr<Gate> World::Hold(const QN::UniString& server, const std::string& operation) {
  auto gate = std::make_shared<Gate>();
  Inject(Fault::On(server, operation).Hold(gate));
  return gate;
}

void World::ClearFaults() {
  std::lock_guard lock(mutex_);
  faults_.clear();
}

void World::OpenAllGates() {
  std::vector<std::shared_ptr<Gate>> gates;
  {
    std::lock_guard lock(mutex_);
    gates = gates_;
  }
  for (const auto& gate : gates) gate->Open();
}

Admission World::Admit(const QN::UniString& server, std::string operation, std::vector<QN::UniString> arguments) {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<Gate>> gates;
  Failure failure;
  for (Fault& fault : faults_) {
    if (!fault.Matches(server, operation) || !fault.Meet()) continue;
    if (fault.GetGate()) gates.push_back(fault.GetGate());
    if (fault.GetFailure() && !failure) failure = fault.GetFailure();
  }
  std::erase_if(faults_, [](const Fault& f) { return f.IsSpent(); });
  calls_.Add(CallRecord{server, std::move(operation), std::move(arguments)});
  return Admission(std::move(gates), failure);
}

uint32_t World::CountCalls(const QN::UniString& server, const std::string& operation) const {
  std::lock_guard lock(mutex_);
  return calls_.Count(server, operation);
}

std::vector<CallRecord> World::FindCalls(const QN::UniString& server, const std::string& operation) const {
  std::lock_guard lock(mutex_);
  return calls_.Find(server, operation);
}

void World::ClearCalls() {
  std::lock_guard lock(mutex_);
  calls_.Clear();
}

std::optional<Server> World::GetServer(const QN::UniString& key) const {
  std::lock_guard lock(mutex_);
  const Server* server = state_.FindServer(key);
  if (server == nullptr) return std::nullopt;
  return *server;
}

std::vector<QN::UniString> World::GetServerKeys() const {
  std::lock_guard lock(mutex_);
  std::vector<QN::UniString> keys;
  for (const Server& s : state_.servers) keys.push_back(s.key);
  return keys;
}

ScopedWorld::ScopedWorld(std::shared_ptr<World> world) : world_(std::move(world)), previous_(World::Install(world_)) {}

ScopedWorld::~ScopedWorld() {
  world_->OpenAllGates();
  World::Install(previous_);
}

QN::UniString NewId() {
  uuid_t id;
  uuid_generate(id);
  char text[37];
  uuid_unparse_upper(id, text);
  return QN::UniString(text);
}

}  // namespace ServerSim
