#pragma once

#include <cstdint>

#include <IO/Location.hpp>
#include <Orvane/Client/OrvaneClient.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>

namespace OVCB {

class SignalClient;

// Protocol clients for the project's own work (Orvane::Client::OrvaneClient, made as OVCB::OrvaneClient):
// connected and logged in with the server's version checked. They throw what OVCB::OrvaneClient throws:
// Communication::CommunicationException for an unreachable server, Communication::ResponseContentException
// for a refused login, IncopatibleServerVersionException for a server of another major version.
//
// Thread rules: any thread. Each client is used by one thread at a time.

// A client for the project location's server, port, user and (decoded) password.
QN::Ref<Orvane::Client::OrvaneClient> CreateOrvaneClient(const IO::Location& projectLocation);

// A client for the opened project of `signalClient` (may be null). Throws ForcedOfflineStateException,
// without asking the server, while the signal client is forced offline.
QN::Ref<Orvane::Client::OrvaneClient> CreateOrvaneClientOnOpenedProject(const SignalClient* signalClient,
                                                                        const QN::UniString& host, uint16_t port,
                                                                        const QN::UniString& user,
                                                                        const QN::UniString& password);

// The id of the first of the server's projects named exactly `projectName`; empty when there is none.
QN::UniString GetProjectId(Orvane::Client::OrvaneClient& client, const QN::UniString& projectName);

}  // namespace OVCB
