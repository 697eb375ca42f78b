#pragma once

#include <QN/UniString.hpp>

// The URL scheme of shared-project locations, which both the select-server dialog (a server and a login as a
// location) and the project locations themselves (ProjectAccess/ProjectURLs.hpp) write.
//
// Thread rules: any thread.

namespace OVC {

// The URL scheme of every shared-project location: "orvane".
QN::UniString GetOrvaneURLScheme();

}  // namespace OVC
