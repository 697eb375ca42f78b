#pragma once

#include <string_view>

namespace ServerSim {

// The names of the operations the stand-in client libraries admit to the world (World::Admit), the names a
// fault may name. Every stand-in call admits one of these; a debug build aborts on a name missing here, so the
// list and the calls cannot drift apart.
//
// Thread rules: any thread.

bool IsKnownOperation(std::string_view name);

// Whether a fault's operation pattern can meet a call: "*", a known name, or a prefix ending in '*' that
// some known name starts with ("UserRepository.*").
bool IsKnownOperationPattern(std::string_view pattern);

}  // namespace ServerSim
