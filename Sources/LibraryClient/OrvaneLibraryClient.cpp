/*
 * Logs the session in during construction, once the client base has been given host and port; only
 * a response content exception is absorbed, and any other leaves the constructor.
 */
#include "LibraryClient/OrvaneLibraryClient.hpp"

#include <Communication/ResponseContentException.hpp>

namespace OVC {

OrvaneLibraryClient::OrvaneLibraryClient(const QN::UniString& host, uint16_t port, const QN::UniString& user,
                                         const QN::UniString& password)
    : OVCB::OrvaneClient(host, port, /*option=*/true) {
  try {
    AuthenticateWithoutVersionCheck(user, password);
  } catch (const Communication::ResponseContentException&) {
    // A refused login: the session stays, unauthenticated.
  }
}

OrvaneLibraryClient::~OrvaneLibraryClient() = default;

}  // namespace OVC
