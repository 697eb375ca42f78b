#pragma once

#include <cstdint>

#include <Orvane/Common/Containers/Properties.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::ManagementTool::Core {

// Ports are unsigned 16-bit numbers, but several interfaces carry them as `short`. Every such port goes
// through PortValue before it is printed, compared, used as a key or widened, so that a port above 32767
// (50000, say) never turns into a negative number.
constexpr uint16_t PortValue(int16_t port) { return static_cast<uint16_t>(port); }
constexpr uint16_t PortValue(uint16_t port) { return port; }
// The signed form that interfaces declared with `short` take back; the bits are kept.
constexpr int16_t SignedPortValue(uint16_t port) { return static_cast<int16_t>(port); }

// The address of a server's management interface: "http://" + the validated host + ":" + the management
// port in decimal + "/root/orvanev2". Every part of the library that reaches a management repository or a
// managed object builds its address here, so that every caller gets the same text. Thread-safe.
QN::UniString MakeManagementUrl(const QN::UniString& validatedHost, uint16_t managementPort);

// Where the management interface of the server named by `host` and its model port `modelPort` answers: the
// host validated by the client base and the management port of its service-port cache (asking the server
// when the cache has none). Returns false when no management port is found. Blocks until the server
// answers; thread-safe.
bool FindManagementUrl(const QN::UniString& host, uint16_t modelPort, const QN::UniString& user,
                       const QN::UniString& password, QN::UniString& url);

// The connection properties of a user repository: URL, principal (the login name) and credentials.
Orvane::Common::Containers::Properties MakeUserRepositoryProperties(const QN::UniString& url, const QN::UniString& user,
                                                                    const QN::UniString& password);

}  // namespace Orvane::Server::ManagementTool::Core
