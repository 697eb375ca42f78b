/*
 * Polls the simulated server world for presence and hands it out through a queue of messages. The
 * constructor resolves the address and checks the login once; subscribing stores the projects and
 * empties the queue, which HasMessage and GetMessage refill on demand. Methods that pass through
 * Admit do so before taking the lock, so a call held there does not keep other threads from the
 * queue.
 */
#include <Orvane/Messaging/Client/MessagingClient.hpp>

#include <vector>

#include <Communication/CommunicationException.hpp>
#include <Communication/ResponseContentException.hpp>
#include <QN/Clock.hpp>
#include <QN/Synchronized.hpp>

namespace Orvane::Messaging::Client {

namespace {

// Ids match regardless of case; an empty list matches nothing.
bool Subscribed(const QN::PagedArray<QN::UniString, 8>& projects, const QN::UniString& id) {
  for (const QN::UniString& project : projects) {
    if (project.IsEqual(id, QN::CaseInsensitive)) return true;
  }
  return false;
}

// The presence messages `state` holds for the subscribed projects on one server: one per session, then every
// stored presence message.
std::vector<OrvaneMessage> PresenceMessages(const ServerSim::State& state, const QN::UniString& serverKey,
                                            const QN::PagedArray<QN::UniString, 8>& projects) {
  std::vector<OrvaneMessage> messages;
  const ServerSim::Server* server = state.FindServer(serverKey);
  if (server == nullptr) return messages;
  for (const ServerSim::Session& session : server->sessions) {
    // A user with two sessions on one project gives two messages with the same subject.
    if (session.forcedOut || !Subscribed(projects, session.projectId)) continue;
    messages.emplace_back(OrvaneMessage::Presence, session.login, session.userId + "/" + session.projectId);
  }
  for (const ServerSim::PresenceMessage& presence : server->presence) {
    if (!Subscribed(projects, presence.projectId)) continue;
    const ServerSim::User* user = server->users.FindUserByLogin(presence.login);
    // A login without a user still gives a message, with an empty user id: the subject for project
    // "p1" is then "/p1".
    QN::UniString userId = user != nullptr ? user->id : QN::UniString();
    messages.emplace_back(OrvaneMessage::Presence, presence.login, userId + "/" + presence.projectId);
  }
  return messages;
}

}  // namespace

MessagingClient::MessagingClient(const QN::UniString& host, uint16_t port, const QN::UniString& user,
                                 const QN::UniString& password)
    : world_(ServerSim::World::Current()) {
  auto endpoint = world_->Resolve(host, port);
  // When nothing answers at the address, server_ stays empty and the connect call is still
  // admitted; the endpoint test below then throws.
  if (endpoint) server_ = endpoint->server;
  ServerSim::Failure failure = world_->Admit(server_, "Messaging.Connect", {host, user}).Proceed();
  // Tested before the general failure, which would replace the server's response code with a plain
  // CommunicationException.
  if (failure.kind == ServerSim::FailureKind::Refused) throw Communication::ResponseContentException(failure.code);
  if (failure || !endpoint || endpoint->role != ServerSim::PortRole::Messaging) {
    QN_THROW(Communication::CommunicationException, "The messaging service cannot be reached.");
  }
  // A missing server, wrong credentials and a disabled account all end in the same LoginRefused.
  bool valid = world_->Read([&](const ServerSim::State& state) {
    const ServerSim::Server* server = state.FindServer(server_);
    const ServerSim::User* account = server != nullptr ? server->users.FindUserByCredentials(user, password) : nullptr;
    return account != nullptr && account->enabled;
  });
  if (!valid) throw Communication::ResponseContentException(Communication::ResponseCode::LoginRefused);
}

void MessagingClient::SetReceiveTimeout(int32_t milliseconds) {
  ServerSim::Failure failure = world_->Admit(server_, "Messaging.SetReceiveTimeout").Proceed();
  if (failure) QN_THROW(Communication::CommunicationException, "The messaging service cannot be reached.");
  QN::Synchronized hold(lock_);
  receiveTimeout_ = milliseconds;
}

void MessagingClient::SubscribeToReceivePresence(const QN::PagedArray<QN::UniString, 8>& projectIds) {
  ServerSim::Failure failure = world_->Admit(server_, "Messaging.SubscribeToReceivePresence").Proceed();
  if (failure) QN_THROW(Communication::CommunicationException, "The messaging service cannot be reached.");
  QN::Synchronized hold(lock_);
  projects_ = projectIds;
  // Drops messages of the earlier subscription; clearing filled_ lets the next call fill at once,
  // without waiting for the timeout.
  waiting_.clear();
  filled_ = false;
}

void MessagingClient::RefillWhenDue() {
  int64_t now = QN::Clock::SteadyMillis();
  // Waiting messages are handed out before new ones are fetched. With a timeout of 3000 and a fill
  // at 10000, a queue drained at 10500 stays empty until 13000.
  if (!waiting_.empty() || (filled_ && now - lastFill_ < receiveTimeout_)) return;
  // Noted even when the fill brings no messages, so an empty result also waits out the timeout.
  filled_ = true;
  lastFill_ = now;
  // The analysis checks a lambda apart from the function that makes it, so the one the world runs touches no
  // guarded member: it takes a copy of the subscriptions and hands the messages back.
  std::vector<OrvaneMessage> arrived = world_->Read([this, projects = projects_](const ServerSim::State& state) {
    return PresenceMessages(state, server_, projects);
  });
  waiting_.insert(waiting_.end(), arrived.begin(), arrived.end());
}

bool MessagingClient::HasMessage() {
  QN::Synchronized hold(lock_);
  RefillWhenDue();
  return !waiting_.empty();
}

// Can return false right after HasMessage returned true, as another thread may take the message in
// between.
bool MessagingClient::GetMessage(OrvaneMessage& message) {
  ServerSim::Failure failure = world_->Admit(server_, "Messaging.GetMessage").Proceed();
  if (failure) QN_THROW(Communication::CommunicationException, "The messaging service cannot be reached.");
  QN::Synchronized hold(lock_);
  RefillWhenDue();
  if (waiting_.empty()) return false;
  message = waiting_.front();
  waiting_.pop_front();
  return true;
}

}  // namespace Orvane::Messaging::Client
