#pragma once

#include <OVCB/ProjectConnectionBase.hpp>

namespace OVCB {

// The client base's part of a connection that writes an opened project.
//
// Thread rules: bound to one thread.
class WriteProjectConnectionBase : public ProjectConnectionBase {
 protected:
  using ProjectConnectionBase::ProjectConnectionBase;
};

}  // namespace OVCB
