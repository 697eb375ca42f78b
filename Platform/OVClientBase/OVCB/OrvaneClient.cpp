#include <OVCB/OrvaneClient.hpp>

#include <OVCB/ConnectionValidator.hpp>
#include <OVCB/Exceptions.hpp>

namespace OVCB {

OrvaneClient::OrvaneClient(const QN::UniString& host, uint16_t port, bool option)
    : Orvane::Client::OrvaneClient(host, port, QN::UniString(), QN::UniString(), option) {}

OrvaneClient::OrvaneClient(const QN::UniString& host, uint16_t port, const QN::UniString& user,
                           const QN::UniString& password, bool option)
    : Orvane::Client::OrvaneClient(host, port, user, password, option) {}

void OrvaneClient::Authenticate(const QN::UniString& user, const QN::UniString& password) {
  LogIn(user, password, /*checkVersion=*/true);
}

void OrvaneClient::AuthenticateWithoutVersionCheck(const QN::UniString& user, const QN::UniString& password) {
  LogIn(user, password, /*checkVersion=*/false);
}

void OrvaneClient::LogIn(const QN::UniString& user, const QN::UniString& password, bool checkVersion) {
  ServerSim::Failure failure = Admit("Authenticate", {user, checkVersion ? "version-check" : "no-version-check"});
  if (failure && (checkVersion || failure.kind != ServerSim::FailureKind::IncompatibleVersion)) RaiseFailure(failure);
  VerifyLogin(user, password);
  if (checkVersion && !IsServerVersionCompatible()) {
    ForgetLogin();
    QN_THROW(IncopatibleServerVersionException, "The server's version does not fit this client.");
  }
}

void OrvaneClient::RaiseFailure(const ServerSim::Failure& failure) {
  switch (failure.kind) {
    case ServerSim::FailureKind::IncompatibleVersion:
      QN_THROW(IncopatibleServerVersionException, "The server's version does not fit this client.");
    case ServerSim::FailureKind::ForcedOffline:
      QN_THROW(ForcedOfflineStateException, "The client was forced offline.");
    default:
      Orvane::Client::OrvaneClient::RaiseFailure(failure);
  }
}

QN::UniString OrvaneClient::GetValidatedHost(const QN::UniString& host, uint16_t& port, bool, bool flag2) {
  ServerConnectionInfo info(QN::UniString(), 0, host, QN::UniString(), 0, ServerConnectionInfo::Found);
  if (ConnectionValidator::GetInstance().GetConnectionFromCacheForServer(info) && !info.GetHost().IsEmpty()) {
    if (!flag2) port = info.GetPort();
    return info.GetHost();
  }
  return host;
}

QN::UniString OrvaneClient::GetValidatedHost(const QN::UniString& host, int16_t& port, bool flag1, bool flag2) {
  uint16_t unsignedPort = static_cast<uint16_t>(port);
  QN::UniString validated = GetValidatedHost(host, unsignedPort, flag1, flag2);
  port = static_cast<int16_t>(unsignedPort);
  return validated;
}

}  // namespace OVCB
