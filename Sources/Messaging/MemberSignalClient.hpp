#pragma once

#include <OVCB/FDSignalClient.hpp>
#include <OVCB/FDSignalClientObserver.hpp>

namespace OVC {

// The signal client that the project member list follows, and what its worker is to that client: the later
// client and its observer. The earlier build replaces this header with its own (the earlier client), so the
// member list is the same code in both builds.
using MemberSignalClient = OVCB::FDSignalClient;
using MemberSignalObserver = OVCB::FDSignalClientObserver;

}  // namespace OVC
