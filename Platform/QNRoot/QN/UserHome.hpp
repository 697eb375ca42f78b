#pragma once

#include <filesystem>

namespace QN {

// The home folder the user database gives this process's user, looked up by the real user id. The
// environment (HOME) plays no part, so every process of the user finds the same folder however it was
// started. Empty when the user has no entry or no absolute home folder.
//
// Thread rules: any thread.
std::filesystem::path UserHomeFromDatabase();

}  // namespace QN
