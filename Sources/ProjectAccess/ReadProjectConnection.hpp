#pragma once

#include <OVCB/ReadProjectConnectionBase.hpp>

#include "ProjectAccess/ProjectConnectionBase.hpp"

namespace OVC {

// A connection that reads an opened shared project: the client base's read connection with the check of
// ProjectConnectionBase (the project's state is not asked). Built on the project's connection manager (may be null);
// with checkNow a ready connection checks at once, with signals.
//
// Thread rules: bound to one thread.
class ReadProjectConnection
    : public Inner::CheckedConnection<OVCB::ReadProjectConnectionBase, ProjectConnectionBase::Access::Read> {
 public:
  using CheckedConnection::CheckedConnection;
};

}  // namespace OVC
