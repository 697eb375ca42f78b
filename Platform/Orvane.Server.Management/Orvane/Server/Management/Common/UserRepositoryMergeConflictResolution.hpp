#pragma once

#include <cstdint>

namespace Orvane::Server::Management::Common {

// How a merge of user repositories settles an object that the source and the target hold under one identifier
// with different content. Only KeepBoth and Overwrite act; every other value keeps the target's object.
//
// Thread rules: one thread at a time (a value type).
struct UserRepositoryMergeConflictResolution {
  // The target keeps its object and gets the source's under a new identifier and a generated name.
  static constexpr int32_t KeepBoth = 1;
  // The target's object takes the source's content.
  static constexpr int32_t Overwrite = 2;
  // The target's object stays as it is.
  static constexpr int32_t KeepTarget = 0;

  int32_t policy = KeepTarget;
};

}  // namespace Orvane::Server::Management::Common
