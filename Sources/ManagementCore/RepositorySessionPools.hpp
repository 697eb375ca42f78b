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
UserSessionPool& GetUserSessionPool();
ProjectSessionPool& GetProjectSessionPool();

}  // namespace Orvane::Server::ManagementTool::Core
