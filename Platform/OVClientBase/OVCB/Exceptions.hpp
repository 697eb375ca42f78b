#pragma once

#include <QN/Exceptions.hpp>

namespace OVCB {

using QN::GeneralException;

// The server's version does not fit this client.
QN_DECLARE_EXCEPTION(IncopatibleServerVersionException, GeneralException, "OVCB::IncopatibleServerVersionException");
// The client was forced offline: the server ended its sessions.
QN_DECLARE_EXCEPTION(ForcedOfflineStateException, GeneralException, "OVCB::ForcedOfflineStateException");

}  // namespace OVCB
