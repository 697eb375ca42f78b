#include "SceneFailure.hpp"

#include <Communication/CommunicationException.hpp>
#include <Communication/ResponseContentException.hpp>
#include <Orvane/Client/OrvaneClient.hpp>

namespace SampleHost {

void FailScene(const std::string& what, const std::optional<std::string>& cause, const HeadlessUser& user) {
  if (cause) throw SceneFailure(what + ": " + *cause);
  if (user.HasFailed()) throw SceneFailure(what + ": " + user.GetFirstFailure());
  throw SceneFailure(what);
}

std::string RefusalText(int32_t code, const QN::UniString& host, const QN::UniString& login) {
  using Code = Communication::ResponseCode;
  const std::string server = host.ToUtf8();
  const std::string user = login.ToUtf8();
  switch (code) {
    case Code::LoginRefused:
      return server + " refuses the login of " + user + ": an unknown user or a wrong password";
    case Code::UserDisabled:
      return server + " refuses the login of " + user + ": the user is disabled";
    case Code::AccessDenied:
      return server + " refuses " + user + ": the user is no member of the project";
    default:
      return server + " refuses a request of " + user + " with response code " + std::to_string(code);
  }
}

std::optional<std::string> LoginProblem(const QN::UniString& host, uint16_t port, const QN::UniString& login,
                                        const QN::UniString& password) {
  try {
    Orvane::Client::OrvaneClient client(host, port, login, password, /*option=*/true);
    return std::nullopt;
  } catch (const Communication::ResponseContentException& e) {
    return RefusalText(e.GetResponseCode(), host, login);
  } catch (const Communication::CommunicationException&) {
    return host.ToUtf8() + " cannot be reached";
  }
}

}  // namespace SampleHost
