#include "ManagementCore/RepositorySessionPools.hpp"

#include "Base/LibraryExitList.hpp"
#include "Base/LoadTimeObject.hpp"
#include "ManagementCore/ProjectRepositoryManager.hpp"
#include "ManagementCore/UserRepositoryManager.hpp"

namespace Orvane::Server::ManagementTool::Core {

namespace {
// Built by the library's load order (the user pool first), before anything can ask for a session, and
// destroyed by its exit list in reverse.
constinit OVC::Inner::LoadTimeObject<UserSessionPool> userSessionPool;
constinit OVC::Inner::LoadTimeObject<ProjectSessionPool> projectSessionPool;

template <typename P>
void Build(OVC::Inner::LoadTimeObject<P>& pool, const char* row) {
  pool.Build();
  OVC::Inner::AtLibraryExit(row, [&pool] { pool.Destroy(); });
}
}  // namespace

UserSessionPool& GetUserSessionPool() { return userSessionPool.Get(); }
ProjectSessionPool& GetProjectSessionPool() { return projectSessionPool.Get(); }

void BuildUserSessionPool(const char* row) { Build(userSessionPool, row); }
void BuildProjectSessionPool(const char* row) { Build(projectSessionPool, row); }

}  // namespace Orvane::Server::ManagementTool::Core
