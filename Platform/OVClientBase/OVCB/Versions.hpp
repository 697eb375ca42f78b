#pragma once

#include <cstdint>

#include <QN/UniString.hpp>

namespace OVCB {

// This client's product version as "major.minor".
QN::UniString GetClientVersionString();
// The version of the server at (host, port) as "major.minor"; an empty text when it cannot be asked.
QN::UniString GetServerVersionString(const QN::UniString& host, uint16_t port);

}  // namespace OVCB
