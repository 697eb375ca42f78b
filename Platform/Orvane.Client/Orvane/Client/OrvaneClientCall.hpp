#pragma once

// The one way an operation of the protocol client reaches its server: admitted by the world, refused as the
// real client would be, carried out under the world's lock. Shared by the files of the client's operations.

#include <type_traits>

#include <Communication/CommunicationException.hpp>
#include <Communication/ResponseContentException.hpp>
#include <Orvane/Client/OrvaneClient.hpp>

namespace Orvane::Client {

namespace detail {

[[noreturn]] inline void Refuse(int32_t code) {
  throw Communication::ResponseContentException(code, __FILE__, __LINE__);
}

}  // namespace detail

template <typename Body>
auto OrvaneClient::Call(const std::string& operation, std::vector<QN::UniString> arguments, Body body,
                        ServerSim::FailureKind answered) {
  using Result = std::invoke_result_t<Body&, ServerSim::Server&, ServerSim::Module&>;
  if (closed_) QN_THROW(Communication::CommunicationException, "The connection is closed.");
  ServerSim::Failure failure = Admit(operation, std::move(arguments));
  if (failure && failure.kind == answered) return Result();
  if (failure) RaiseFailure(failure);
  return world_->Write([&](ServerSim::State& state) -> Result {
    ServerSim::Server* server = state.FindServer(server_);
    if (server == nullptr || server->modules.empty()) {
      QN_THROW(Communication::CommunicationException, "The server cannot be reached.");
    }
    size_t index =
        module_ >= 0 && static_cast<size_t>(module_) < server->modules.size() ? static_cast<size_t>(module_) : 0;
    return body(*server, server->modules[index]);
  });
}

template <typename Body>
auto OrvaneClient::CallLoggedIn(const std::string& operation, std::vector<QN::UniString> arguments, Body body,
                                ServerSim::FailureKind answered) {
  if (!IsLoggedIn()) detail::Refuse(Communication::ResponseCode::LoginRefused);
  return Call(
      operation, std::move(arguments),
      [&](ServerSim::Server& server, ServerSim::Module& module) {
        ServerSim::User* user = server.users.FindUserByLogin(login_);
        if (user == nullptr) detail::Refuse(Communication::ResponseCode::LoginRefused);
        return body(server, module, *user);
      },
      answered);
}

}  // namespace Orvane::Client
