#pragma once

#include <cstdint>

#include <Gfx/Color.hpp>
#include <QN/Ref.hpp>

#include "ManagementCore/UserRepositoryManager.hpp"

namespace OVC::Utilities {

// The colour for a new user account of the current management server: of a fixed palette of 24 colours the
// one that the fewest users of the server have, and among equally used ones the most preferred. Users whose
// colour lies outside the palette count for nothing. A failed read of the users (after the manager's own alert
// and retries) chooses as if the server had none. `manager` empty: the calling thread's session of the current
// server, released as soon as the users were read; when that session is empty QN::NullReferenceException
// "Null reference." reaches the caller.
//
// Thread rules: any thread. The read may show the waiting dialog on the user-interface thread.
Gfx::Color GetDefaultColor(QN::CountedPtr<Orvane::Server::ManagementTool::Core::UserRepositoryManager> manager);

// A user record's colour 0xRRGGBB as an opaque colour, and back (alpha dropped).
Gfx::Color ColorFromRGB(uint32_t rgb);
uint32_t RGBFromColor(const Gfx::Color& color);

}  // namespace OVC::Utilities
