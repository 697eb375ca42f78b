#pragma once

#include <cstdio>

#include "HeadlessUser.hpp"
#include "ProjectListing.hpp"
#include "ProjectOpening.hpp"

namespace SampleHost {

// The administrator looks at the settings of the opening scene's project: the management tool connects to the
// scene's server as `login`, finds the project and opens its settings through InvokeProjectSettingsDialog of
// the project's generation, read-only, as for a project the host does not have open; `user` widens the backups'
// time column so that a backup's time of day shows with its date, writes a picture of the dialog
// (dialog-settings-<n>.png), prints its title and panels and cancels it. Nothing is written. Throws
// SceneFailure when the project is not found.
//
// Thread rules: user-interface thread only.
void ShowProjectSettings(const OpeningScene& scene, const HostLogin& login, HeadlessUser& user, std::FILE* out);

}  // namespace SampleHost
