#pragma once

#include <cstdint>

#include <Orvane/Client/OrvaneClient.hpp>
#include <Orvane/Protocol/ServerConfigurationInfo.hpp>
#include <QN/UniString.hpp>

namespace OVCB {

// The client base's session with one server: the protocol client (whose operations it offers) plus the
// login with the version check.
//
// Constructing connects and throws Communication::CommunicationException when the server cannot be
// reached. Authenticate throws Communication::ResponseContentException for a refused login and
// IncopatibleServerVersionException for a server of another major version than the client's.
// ForcedOfflineStateException and IncopatibleServerVersionException may also come from any operation the
// simulated server is made to fail that way.
//
// Thread rules: one thread at a time.
class OrvaneClient : public Orvane::Client::OrvaneClient {
 public:
  // Connects without logging in.
  OrvaneClient(const QN::UniString& host, uint16_t port, bool option);
  // Connects and logs in, without the version check.
  OrvaneClient(const QN::UniString& host, uint16_t port, const QN::UniString& user, const QN::UniString& password,
               bool option);

  void Authenticate(const QN::UniString& user, const QN::UniString& password);
  void AuthenticateWithoutVersionCheck(const QN::UniString& user, const QN::UniString& password);
  bool IsAuthenticated() const { return IsLoggedIn(); }
  // The host this client was made for.
  const QN::UniString& GetHostName() const { return GetHost(); }

  // The host under which the server is reached: when `host` names a server of the connection cache by its
  // id or name, that server's working host and, unless `flag2` (keep the port), its working port (written to
  // `port`); otherwise `host` itself and `port` unchanged. `flag1` is accepted for the caller; the cache
  // answers alike for both of its values.
  static QN::UniString GetValidatedHost(const QN::UniString& host, uint16_t& port, bool flag1, bool flag2);
  static QN::UniString GetValidatedHost(const QN::UniString& host, int16_t& port, bool flag1, bool flag2);

 protected:
  [[noreturn]] void RaiseFailure(const ServerSim::Failure& failure) override;

 private:
  void LogIn(const QN::UniString& user, const QN::UniString& password, bool checkVersion);
};

}  // namespace OVCB
