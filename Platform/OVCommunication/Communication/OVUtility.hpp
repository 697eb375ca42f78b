#pragma once

#include <QN/Ref.hpp>
#include <QN/UniString.hpp>

namespace Communication {

// The communication utility's answers about the network: whether an address answers and where the route
// to it ends. Here they come from the simulated network's table; nothing is sent.
//
// Thread rules: any thread.
class OVUtilityImpl {
 public:
  // Whether a server answers at the address (and the network table does not mark it unreachable). The probe
  // is the call "Network.IsReachable": a gate holds it, and a failure injected on it throws
  // Communication::CommunicationException.
  bool IsReachable(const QN::UniString& address) const;
  // The address where the route to `address` ends: the network table's entry when there is one, otherwise
  // the address itself when it is reachable, and an empty text when it is not.
  QN::UniString GetRouteEnd(const QN::UniString& address) const;
};

class OVUtility {
 public:
  // The shared utility object; an empty reference while a test has asked for one.
  static QN::CountedPtr<OVUtilityImpl> GetUtility();
  // Test switch: while on, GetUtility answers an empty reference, as the real library may.
  static void SetEmptyForTesting(bool empty);
};

}  // namespace Communication
