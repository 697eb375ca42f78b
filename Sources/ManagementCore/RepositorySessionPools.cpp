#include "ManagementCore/RepositorySessionPools.hpp"

#include "ManagementCore/ProjectRepositoryManager.hpp"
#include "ManagementCore/UserRepositoryManager.hpp"

namespace Orvane::Server::ManagementTool::Core {

namespace {
// Built at load in this order, before anything can ask for a session.
UserSessionPool userSessionPool;
ProjectSessionPool projectSessionPool;
}  // namespace

UserSessionPool& GetUserSessionPool() { return userSessionPool; }
ProjectSessionPool& GetProjectSessionPool() { return projectSessionPool; }

}  // namespace Orvane::Server::ManagementTool::Core
