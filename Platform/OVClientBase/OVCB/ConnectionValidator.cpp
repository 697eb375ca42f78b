/*
 * Answers questions about known servers by joining two lists of the simulated world: the client
 * machine's cached entries and the servers that exist. Look-ups start from a host, or from an id
 * or name, find the cached entry, and where needed go on to the server with the same id. The class
 * holds no data of its own; its methods run callbacks through the world's Read or Write. The
 * pointers the helpers return point into that state, so they are used only inside the callback,
 * and results leave it as copies.
 */
#include <OVCB/ConnectionValidator.hpp>

#include <optional>

#include <IO/Socket/HostName.hpp>
#include <ServerSim/World.hpp>

namespace OVCB {

namespace {

using ServerSim::KnownServer;
using ServerSim::State;

// Null means that the cache still has an entry for a server the world does not hold, so callers
// must test the result.
const ServerSim::Server* ServerOf(const State& state, const KnownServer& known) {
  for (const ServerSim::Server& server : state.servers) {
    if (server.id.IsEqual(known.id, QN::CaseInsensitive)) return &server;
  }
  return nullptr;
}

// Two passes make a match on a cached host win over an alias match. In a single pass, an early
// entry whose server merely answers to `host` would hide a later entry cached under exactly that
// host.
const KnownServer* KnownForHost(const State& state, const QN::UniString& host) {
  if (host.IsEmpty()) return nullptr;
  for (const KnownServer& known : state.machine.knownServers) {
    if (IO::Socket::IsSameHostName(known.host, host)) return &known;
  }
  for (const KnownServer& known : state.machine.knownServers) {
    const ServerSim::Server* server = ServerOf(state, known);
    if (server != nullptr && server->AnswersTo(host)) return &known;
  }
  return nullptr;
}

// Other mask bits are ignored: a mask of 8 has no kind bit and so accepts every server, just as 0
// does.
constexpr uint32_t kKindBits = 1 | 2 | 4;

// Whether `server` (null: one the world does not hold) is of a kind that `moduleMask` wants.
bool FitsMask(const ServerSim::Server* server, uint32_t moduleMask) {
  // This test comes before the null test, so without a kind bit even an entry whose server is gone
  // fits.
  if ((moduleMask & kKindBits) == 0) return true;
  // The range check also keeps the shift below valid. Kind 3 gives 1 << 2 = 4, so a mask of 5
  // accepts kinds 1 and 3 and refuses kind 2.
  if (server == nullptr || server->kind < 1 || server->kind > 3) return false;
  return (moduleMask & (1u << (server->kind - 1))) != 0;
}

// Whether an entry registered with `registered` serves an info that asks for `wanted` (0: none, either way).
bool VersionServes(uint32_t registered, uint32_t wanted) {
  return registered == 0 || wanted == 0 || registered == wanted;
}

// The id is tried against all entries before the name is tried at all, and either key may match an
// entry's id or its name. Empty keys are skipped, since one would otherwise match an entry that
// has no name.
const KnownServer* KnownByKey(const State& state, const QN::UniString& id, const QN::UniString& name) {
  for (const QN::UniString* key : {&id, &name}) {
    if (key->IsEmpty()) continue;
    for (const KnownServer& known : state.machine.knownServers) {
      if (known.id.IsEqual(*key, QN::CaseInsensitive) || known.name.IsEqual(*key, QN::CaseInsensitive)) return &known;
    }
  }
  return nullptr;
}

// The server answering at `host` on a port of one of its modules; null when none does.
const ServerSim::Server* ServerAt(const State& state, const QN::UniString& host, uint16_t port) {
  for (const ServerSim::Server& server : state.servers) {
    if (server.AnswersTo(host) && server.FindModuleByPort(port) != nullptr) return &server;
  }
  return nullptr;
}

// The module a client asking for `version` (major * 100 + minor; 0: none) works with; null when it asks for no
// version or the server has no module of that major version.
const ServerSim::Module* OwnModule(const ServerSim::Server& server, uint32_t version) {
  if (version == 0) return nullptr;
  for (const ServerSim::Module& module : server.modules) {
    // Module versions are bare major numbers: a client asking for 1702 gives 1702 / 100 = 17 and
    // gets the module whose version is 17.
    if (module.version == version / 100) return &module;
  }
  return nullptr;
}

// The entry's version is not copied, so `info` keeps the version its caller asked for.
void Fill(ServerConnectionInfo& info, const KnownServer& known) {
  info.SetHost(known.host);
  info.SetPort(known.port);
  info.SetId(known.id);
  info.SetName(known.name);
  info.SetCategory(known.category);
}

template <typename F>
auto ReadWorld(F f) {
  // The plain `auto` return type hands the callback's result back by value, even if the callback
  // returned a reference.
  return ServerSim::World::Current()->Read(f);
}

template <typename F>
auto WriteWorld(F f) {
  return ServerSim::World::Current()->Write(f);
}

// A server without an internal alias is reached inside at its cached host; one without an external alias
// has no external host.
QN::UniString AliasFor(const QN::UniString& host, bool internal) {
  // An entry whose server is gone is treated like one without aliases: its cached host inside,
  // empty text outside.
  return ReadWorld([&](const State& state) {
    const KnownServer* known = KnownForHost(state, host);
    if (known == nullptr) return QN::UniString();
    const ServerSim::Server* server = ServerOf(state, *known);
    if (server != nullptr) {
      const auto& aliases = internal ? server->internalHosts : server->externalHosts;
      if (!aliases.empty()) return aliases.front();
    }
    return internal ? known->host : QN::UniString();
  });
}

}  // namespace

ConnectionValidator& ConnectionValidator::GetInstance() {
  // Initialised once, even when threads race for the first call.
  static ConnectionValidator instance;
  return instance;
}

QN::Array<QN::UniString> ConnectionValidator::GetServerList() const {
  return ReadWorld([](const State& state) {
    QN::Array<QN::UniString> ids;
    for (const KnownServer& known : state.machine.knownServers) ids.Push(known.id);
    return ids;
  });
}

QN::Array<QN::UniString> ConnectionValidator::GetServerListForCategory(int32_t category) const {
  return ReadWorld([&](const State& state) {
    QN::Array<QN::UniString> ids;
    for (const KnownServer& known : state.machine.knownServers) {
      if (known.category == category) ids.Push(known.id);
    }
    return ids;
  });
}

bool ConnectionValidator::IsValidated() const {
  return ReadWorld([](const State& state) { return state.machine.validated; });
}

void ConnectionValidator::SetValidated(bool validated) {
  WriteWorld([&](State& state) { state.machine.validated = validated; });
}

bool ConnectionValidator::GetConnectionFromCacheForServer(ServerConnectionInfo& info) const {
  return ReadWorld([&](const State& state) {
    const KnownServer* known = KnownByKey(state, info.GetId(), info.GetName());
    if (known == nullptr || !VersionServes(known->version, info.GetVersion())) return false;
    Fill(info, *known);
    return true;
  });
}

bool ConnectionValidator::GetWorkingConnectionForServer(ServerConnectionInfo& info, bool, uint32_t moduleMask,
                                                        bool) const {
  // The same world object serves the admission and the read, so both steps concern one world.
  auto world = ServerSim::World::Current();
  ServerSim::Failure failure =
      world->Admit(QN::UniString(), "ConnectionValidator.GetWorkingConnectionForServer", {info.GetId(), info.GetHost()})
          .Proceed();
  std::optional<ServerConnectionInfo> found =
      world->Read([&](const State& state) -> std::optional<ServerConnectionInfo> {
        // Work is done on a copy, so a refusal part way through leaves no half-filled `info`; only
        // its host is cleared at the end.
        ServerConnectionInfo candidate = info;
        const KnownServer* known = KnownByKey(state, info.GetId(), info.GetName());
        // A cached entry overrides the host and port in `info`; these count only when neither id
        // nor name is known to the cache.
        if (known != nullptr) {
          Fill(candidate, *known);
        } else if (info.GetHost().IsEmpty()) {
          return std::nullopt;
        }
        const ServerSim::Server* server = ServerAt(state, candidate.GetHost(), candidate.GetPort());
        if (server == nullptr || !FitsMask(server, moduleMask)) return std::nullopt;
        // The server's version is brought to the same form as the one asked for: 17 and 2 give 17
        // * 100 + 2 = 1702. The match must be exact, so a request for 1701 is refused here.
        uint32_t version = server->version.major * 100 + server->version.minor;
        if (info.GetVersion() != 0 && info.GetVersion() != version) return std::nullopt;
        // A client of a version talks to the module of its own major version, whatever port the cache
        // registered (a server keeps a module of the earlier generation for earlier clients).
        if (const ServerSim::Module* own = OwnModule(*server, info.GetVersion()))
          candidate.SetPort(own->GetModelPort());
        // Id and name are taken from the server that answered, which may differ from what the
        // cache or the caller had.
        candidate.SetId(server->id);
        candidate.SetName(server->name);
        return candidate;
      });
  // An admission failure and a failed look-up end alike; the cleared host marks `info` as having
  // no working connection.
  if (failure || !found) {
    info.SetHost(QN::UniString());
    return false;
  }
  info = *found;
  return true;
}

bool ConnectionValidator::GetWorkingConnectionsForServer(const ServerConnectionInfo& info,
                                                         QN::Array<ServerConnectionInfo>& connections, bool,
                                                         uint32_t moduleMask, bool) const {
  return ReadWorld([&](const State& state) {
    bool any = false;
    for (const KnownServer& known : state.machine.knownServers) {
      if (!known.id.IsEqual(info.GetId(), QN::CaseInsensitive) || !FitsMask(ServerOf(state, known), moduleMask)) {
        continue;
      }
      // Starting from `info` lets the fields that Fill does not set, such as the version, carry
      // over into each appended connection.
      ServerConnectionInfo connection = info;
      Fill(connection, known);
      connections.Push(connection);
      any = true;
    }
    return any;
  });
}

void ConnectionValidator::SetWorkingConnectionForServer(const ServerConnectionInfo& info, bool) {
  WriteWorld([&](State& state) {
    // The values are positional and must follow the field order of KnownServer.
    KnownServer entry{
        info.GetId(), info.GetHost(), info.GetPort(), info.GetName(), info.GetVersion(), info.GetCategory(), true};
    // The id has to be settled before the search below, which matches on it. A name given by the
    // caller is kept; the server's name only fills an empty one.
    if (entry.id.IsEmpty()) {
      const ServerSim::Server* server = ServerAt(state, info.GetHost(), info.GetPort());
      entry.id = server != nullptr ? server->id : info.GetHost();
      if (server != nullptr && entry.name.IsEmpty()) entry.name = server->name;
    }
    for (KnownServer& known : state.machine.knownServers) {
      if (known.id.IsEqual(entry.id, QN::CaseInsensitive)) {
        // The entry is overwritten in place and keeps its position, which matters because the
        // look-ups return the first match. New entries go to the end.
        known = entry;
        return;
      }
    }
    state.machine.knownServers.push_back(entry);
  });
}

void ConnectionValidator::RemoveServerWithId(const QN::UniString& id) {
  WriteWorld([&](State& state) {
    // Removes every entry with this id; an unknown id changes nothing. The last selected server is
    // left as it is.
    std::erase_if(state.machine.knownServers,
                  [&](const KnownServer& k) { return k.id.IsEqual(id, QN::CaseInsensitive); });
  });
}

QN::UniString ConnectionValidator::GetServerIdForHost(const QN::UniString& host) const {
  return ReadWorld([&](const State& state) {
    const KnownServer* known = KnownForHost(state, host);
    return known != nullptr ? known->id : QN::UniString();
  });
}

QN::UniString ConnectionValidator::GetServerNameForHost(const QN::UniString& host) const {
  return ReadWorld([&](const State& state) {
    const KnownServer* known = KnownForHost(state, host);
    return known != nullptr ? known->name : QN::UniString();
  });
}

QN::UniString ConnectionValidator::GetInternalHostForHost(const QN::UniString& host) const {
  return AliasFor(host, /*internal=*/true);
}

QN::UniString ConnectionValidator::GetExternalHostForHost(const QN::UniString& host) const {
  return AliasFor(host, /*internal=*/false);
}

QN::UniString ConnectionValidator::GetDirectHostForHost(const QN::UniString& host) const {
  return ReadWorld([&](const State& state) {
    const KnownServer* known = KnownForHost(state, host);
    // Unlike the internal host, this ignores aliases even when the server has some.
    return known != nullptr ? known->host : QN::UniString();
  });
}

bool ConnectionValidator::CheckAddressesEqual(const QN::UniString& first, const QN::UniString& second, bool) const {
  // Equal names are settled without reading the world. Otherwise one server must answer to both
  // hosts; the cache plays no part, so the server need not be a known one.
  if (IO::Socket::IsSameHostName(first, second)) return true;
  return ReadWorld([&](const State& state) {
    for (const ServerSim::Server& server : state.servers) {
      if (server.AnswersTo(first) && server.AnswersTo(second)) return true;
    }
    return false;
  });
}

QN::UniString ConnectionValidator::GetLastSelectedServer() const {
  return ReadWorld([](const State& state) { return state.machine.lastSelectedServer; });
}

void ConnectionValidator::SetLastSelectedServer(const QN::UniString& id) {
  WriteWorld([&](State& state) { state.machine.lastSelectedServer = id; });
}

}  // namespace OVCB
