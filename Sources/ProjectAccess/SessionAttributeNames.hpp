#pragma once

#include <QN/UniString.hpp>

// The names of the session attributes of a shared project's sessions on the server. The library itself reads
// and writes only ComputerName (the computer a session was opened from); the others are for the host.
//
// Thread rules: immutable. They exist from the library's load to its unload.

namespace OVC::SessionAttributeNames {

extern const QN::UniString& ComputerName;         // "ComputerName"
extern const QN::UniString& UserPreferencesData;  // "UserPreferencesData"
extern const QN::UniString& RevisionNumber;       // "RevisionNumber"
extern const QN::UniString& TransactionCount;     // "TransactionCount"

}  // namespace OVC::SessionAttributeNames
