#pragma once

#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V1 {

// The identifiers of the built-in groups of every server.
struct GroupIdentifiers {
  static const QN::UniString Administrators;
  static const QN::UniString ProjectManagers;
  static const QN::UniString EveryOne;
};

}  // namespace Orvane::Server::Management::V1
