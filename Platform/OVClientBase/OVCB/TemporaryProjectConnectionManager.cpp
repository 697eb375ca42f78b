/*
 * Opens a read session on one project in the simulated server and holds it for as long as the
 * manager lives. The constructor makes the client, resolves the address to a server key and
 * module, has the opening admitted and then enters the session; the destructor takes it out again
 * by the same key. A refused opening or a failed lookup leaves the session id empty, which the
 * destructor takes as nothing to close.
 */
#include <OVCB/TemporaryProjectConnectionManager.hpp>

#include <Communication/CommunicationException.hpp>
#include <Communication/ResponseContentException.hpp>
#include <OVCB/CachedProjectInfo.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <OVCB/ProjectClients.hpp>
#include <OVCB/UserAttributes.hpp>

namespace OVCB {

TemporaryProjectConnectionManager::TemporaryProjectConnectionManager(const IO::Location& location, bool secondary,
                                                                     bool findModule13Port,
                                                                     const QN::UniString& projectId)
    : world_(ServerSim::World::Current()), location_(location), secondary_(secondary), projectId_(projectId) {
  client_ = CreateOrvaneClient(location_);
  const std::optional<ServerSim::Endpoint> endpoint = world_->Resolve(location_.GetHost(), location_.GetPort());
  if (endpoint) serverKey_ = endpoint->server;
  // AdmitCall reads serverKey_, so the key must be set first. The session comes last: a
  // constructor that throws runs no destructor, and a session entered before the throw would stay
  // on the server.
  const int32_t refusal =
      AdmitCall("TemporaryConnection.Open", {location_.GetHost(), QN::UniString::Printf("%u", location_.GetPort()),
                                             location_.GetUserName(), projectId_, findModule13Port ? "true" : "false"});
  if (refusal == 0 && endpoint) OpenReadSession(endpoint->moduleIndex);
}

TemporaryProjectConnectionManager::~TemporaryProjectConnectionManager() {
  if (sessionId_.IsEmpty()) return;
  // The server is looked up again by its key; when the state no longer has it, there is nothing to
  // erase.
  world_->Write([&](ServerSim::State& state) {
    ServerSim::Server* server = state.FindServer(serverKey_);
    if (server != nullptr) server->readSessions.erase(sessionId_);
  });
}

QN::UniString TemporaryProjectConnectionManager::GetPassword() const { return DecodePassword(location_.GetPassword()); }

// Takes ownership but keeps nothing, so the caller's pointer is dead once this returns.
void TemporaryProjectConnectionManager::SetUserAttributes(UserAttributes* attributes) { delete attributes; }

void TemporaryProjectConnectionManager::SetCachedProjectInfo(CachedProjectInfo* descriptor, bool) { delete descriptor; }

// Refusals become return codes, with a failed authentication counting as LoginRefused; every other
// kind of failure throws.
int32_t TemporaryProjectConnectionManager::AdmitCall(const std::string& operation,
                                                     std::vector<QN::UniString> arguments) const {
  const ServerSim::Failure failure = world_->Admit(serverKey_, operation, std::move(arguments)).Proceed();
  if (!failure) return 0;
  if (failure.kind == ServerSim::FailureKind::Refused) return failure.code;
  if (failure.kind == ServerSim::FailureKind::AuthenticationFailed) return Communication::ResponseCode::LoginRefused;
  QN_THROW(Communication::CommunicationException, "The server cannot be reached.");
}

void TemporaryProjectConnectionManager::OpenReadSession(int moduleIndex) {
  const QN::UniString login = location_.GetUserName();
  sessionId_ = world_->Write([&](ServerSim::State& state) -> QN::UniString {
    ServerSim::Server* server = state.FindServer(serverKey_);
    if (server == nullptr || moduleIndex < 0 || static_cast<size_t>(moduleIndex) >= server->modules.size()) {
      return QN::UniString();
    }
    const ServerSim::Project* project = server->modules[static_cast<size_t>(moduleIndex)].FindProject(projectId_);
    const ServerSim::User* user = server->users.FindUserByLogin(login);
    if (project == nullptr || user == nullptr || !server->MayUseProject(*project, *user)) return QN::UniString();
    // With nextSession at 7 the id is "S7" and the counter moves on to 8.
    QN::UniString id = QN::UniString::Printf("S%u", server->nextSession++);
    server->readSessions[id] = project->id;
    return id;
  });
}

}  // namespace OVCB
