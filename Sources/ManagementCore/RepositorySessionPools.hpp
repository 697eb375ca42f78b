#pragma once

#include "ManagementCore/Pool.hpp"
#include "ManagementCore/ResourceSession.hpp"

namespace Orvane::Server::ManagementTool::Core {

class UserRepositoryManager;
class ProjectRepositoryManager;

using UserSessionPool = Pool<ResourceSession<UserRepositoryManager>>;
using ProjectSessionPool = Pool<ResourceSession<ProjectRepositoryManager>>;

// The connection manager's two pools of repository sessions, process-wide objects built when the library
// loads (the user pool first) and destroyed when it unloads; each attaches itself to the base library's
// shutdown manager.
//
// Thread rules: any thread.
// REQUIRES: the library is loaded (its load order has built the pools).
UserSessionPool& GetUserSessionPool();
ProjectSessionPool& GetProjectSessionPool();

// The load order's rows for the two pools (LibraryLoad.cpp): each builds its pool and registers its
// destruction, under the row's name, with the library's exit list.
//
// Thread rules: one thread at a time. Called only by the thread that loads the library.
void BuildUserSessionPool(const char* row);
void BuildProjectSessionPool(const char* row);

}  // namespace Orvane::Server::ManagementTool::Core
