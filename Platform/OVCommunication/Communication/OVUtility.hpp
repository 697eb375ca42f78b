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
  // Whether a server answers at the address (and the network table does not mark it unreachable).
  bool IsReachable(const QN::UniString& address) const;
  // The address where the route to `address` ends: the network table's entry when there is one, otherwise
  // the address itself when it is reachable, and an empty text when it is not.
  QN::UniString GetRouteEnd(const QN::UniString& address) const;
};

class OVUtility {
 public:
  // The shared utility object.
  static QN::CountedPtr<OVUtilityImpl> GetUtility();
};

}  // namespace Communication
