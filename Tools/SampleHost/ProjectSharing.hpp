#pragma once

#include <cstdio>

#include "HeadlessUser.hpp"
#include "ProjectListing.hpp"
#include "ProjectOpening.hpp"

namespace SampleHost {

// The host shares its current project: it calls OVC::BrowseShareableProject with the scene's project as the
// proposed name; `user` chooses the scene's server in the share dialog, names the project after the scene's
// project with " Annex" added and clicks "Share", which creates the project on the server. Prints the new
// project's location without its password and whether the host joins, then lists the server's projects as
// the scenario's user sees them, the new one among them. Throws SceneFailure when nothing was shared.
//
// Thread rules: user-interface thread only.
void ShareProjectThroughTheDialog(const OpeningScene& scene, const HostLogin& login, HeadlessUser& user,
                                  std::FILE* out);

}  // namespace SampleHost
