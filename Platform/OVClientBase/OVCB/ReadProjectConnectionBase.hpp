#pragma once

#include <OVCB/ProjectConnectionBase.hpp>

namespace OVCB {

// The client base's part of a connection that reads an opened project.
//
// Thread rules: bound to one thread.
class ReadProjectConnectionBase : public ProjectConnectionBase {
 protected:
  using ProjectConnectionBase::ProjectConnectionBase;
};

}  // namespace OVCB
