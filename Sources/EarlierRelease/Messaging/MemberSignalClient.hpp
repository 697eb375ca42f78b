#pragma once

#include <OVCB/SignalClient.hpp>
#include <OVCB/SignalObserver.hpp>

namespace OVC {

// The earlier build's member list follows the earlier signal client and observes it as its observer. The
// later client is one of these, so a host may hand it its project's later client as well.
using MemberSignalClient = OVCB::SignalClient;
using MemberSignalObserver = OVCB::SignalObserver;

}  // namespace OVC
