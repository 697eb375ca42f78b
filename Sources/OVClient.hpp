#pragma once

// The library's entry points for a host application, in one include: the library's version, browsing,
// sharing and the sessions of shared projects (SharedProjectAccess.hpp), and their administration
// (ProjectAdministration.hpp). Each header states its own contract and thread rules.

#include "LibraryVersion.hpp"
#include "ProjectAccess/ProjectAdministration.hpp"
#include "ProjectAccess/SharedProjectAccess.hpp"
