#pragma once

#include <OVCB/SignalObserver.hpp>

namespace OVCB {

// The observer of the later signal client (FDSignalClient): the earlier observer's slots, told also of the
// internal signals (7 to 12) that a connection check raises. Attached to the same list as the earlier
// observers, so a signal reaches both kinds alike.
//
// Thread rules: any thread. Signals arrive on the thread that delivers them (see FDSignalClient); an
// observer follows the destruction rule of QN::TS::EventObserver.
class FDSignalClientObserver : public SignalObserver {};

}  // namespace OVCB
