#pragma once

#include <OVCB/WriteProjectConnectionBase.hpp>

#include "ProjectAccess/ProjectConnectionBase.hpp"

namespace OVC {

// A connection that writes an opened shared project: the client base's write connection with the check of
// ProjectConnectionBase, the project's state included. Built on the project's connection manager (may be null);
// with checkNow a ready connection checks at once, with signals.
//
// Thread rules: bound to one thread.
class WriteProjectConnection
    : public Inner::CheckedConnection<OVCB::WriteProjectConnectionBase, ProjectConnectionBase::Access::Write> {
 public:
  using CheckedConnection::CheckedConnection;
};

}  // namespace OVC
