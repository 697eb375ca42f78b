#include <Orvane/Messaging/Client/MessagingClient.hpp>

#include <Communication/CommunicationException.hpp>
#include <Communication/ResponseContentException.hpp>
#include <QN/Clock.hpp>

namespace Orvane::Messaging::Client {

namespace {

bool Subscribed(const QN::PagedArray<QN::UniString, 8>& projects, const QN::UniString& id) {
  for (const QN::UniString& project : projects) {
    if (project.IsEqual(id, QN::CaseInsensitive)) return true;
  }
  return false;
}

}  // namespace

MessagingClient::MessagingClient(const QN::UniString& host, uint16_t port, const QN::UniString& user,
                                 const QN::UniString& password)
    : world_(ServerSim::World::Current()) {
  auto endpoint = world_->Resolve(host, port);
  if (endpoint) server_ = endpoint->server;
  ServerSim::Failure failure = world_->Admit(server_, "Messaging.Connect", {host, user}).Proceed();
  if (failure.kind == ServerSim::FailureKind::Refused) throw Communication::ResponseContentException(failure.code);
  if (failure || !endpoint || endpoint->role != ServerSim::PortRole::Messaging) {
    QN_THROW(Communication::CommunicationException, "The messaging service cannot be reached.");
  }
  bool valid = world_->Read([&](const ServerSim::State& state) {
    const ServerSim::Server* server = state.FindServer(server_);
    const ServerSim::User* account = server != nullptr ? server->users.FindUserByCredentials(user, password) : nullptr;
    return account != nullptr && account->enabled;
  });
  if (!valid) throw Communication::ResponseContentException(Communication::ResponseCode::LoginRefused);
}

void MessagingClient::SetReceiveTimeout(int32_t milliseconds) {
  std::lock_guard lock(mutex_);
  receiveTimeout_ = milliseconds;
}

void MessagingClient::SubscribeToReceivePresence(const QN::PagedArray<QN::UniString, 8>& projectIds) {
  ServerSim::Failure failure = world_->Admit(server_, "Messaging.SubscribeToReceivePresence").Proceed();
  if (failure) QN_THROW(Communication::CommunicationException, "The messaging service cannot be reached.");
  std::lock_guard lock(mutex_);
  projects_ = projectIds;
  waiting_.clear();
  filled_ = false;
}

void MessagingClient::RefillWhenDue() {
  int64_t now = QN::Clock::SteadyMillis();
  if (!waiting_.empty() || (filled_ && now - lastFill_ < receiveTimeout_)) return;
  filled_ = true;
  lastFill_ = now;
  world_->Read([&](const ServerSim::State& state) {
    const ServerSim::Server* server = state.FindServer(server_);
    if (server == nullptr) return;
    for (const ServerSim::Session& session : server->sessions) {
      if (session.forcedOut || !Subscribed(projects_, session.projectId)) continue;
      waiting_.emplace_back(OrvaneMessage::Presence, session.login, session.userId + "/" + session.projectId);
    }
    for (const ServerSim::PresenceMessage& presence : server->presence) {
      if (!Subscribed(projects_, presence.projectId)) continue;
      const ServerSim::User* user = server->users.FindUserByLogin(presence.login);
      QN::UniString userId = user != nullptr ? user->id : QN::UniString();
      waiting_.emplace_back(OrvaneMessage::Presence, presence.login, userId + "/" + presence.projectId);
    }
  });
}

bool MessagingClient::HasMessage() {
  std::lock_guard lock(mutex_);
  RefillWhenDue();
  return !waiting_.empty();
}

bool MessagingClient::GetMessage(OrvaneMessage& message) {
  std::lock_guard lock(mutex_);
  RefillWhenDue();
  if (waiting_.empty()) return false;
  message = waiting_.front();
  waiting_.pop_front();
  return true;
}

}  // namespace Orvane::Messaging::Client
