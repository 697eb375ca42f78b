#pragma once

#include <cstdint>

#include <OVCB/OrvaneClient.hpp>
#include <QN/UniString.hpp>

namespace OVC {

// The server session of one library connection: the client base's session (which is the protocol client
// whose library operations the commands call), logged in when it is made.
//
// Constructing connects and throws Communication::CommunicationException (or another QN::QNException) when
// the server cannot be reached; a refused login throws nothing and leaves the session unauthenticated
// (IsAuthenticated false), so the connection that owns it can tell "no session" from "not logged in".
//
// Thread rules: one thread at a time.
class OrvaneLibraryClient : public OVCB::OrvaneClient {
 public:
  OrvaneLibraryClient(const QN::UniString& host, uint16_t port, const QN::UniString& user,
                      const QN::UniString& password);
  ~OrvaneLibraryClient() override;
  OrvaneLibraryClient(const OrvaneLibraryClient&) = delete;
  OrvaneLibraryClient& operator=(const OrvaneLibraryClient&) = delete;
};

}  // namespace OVC
