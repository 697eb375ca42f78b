/*
 * Reads and updates the list of projects that a module's default instance holds. Both operations
 * go through Run, which refuses a closed repository, asks Admit, and then hands the body the
 * target module inside the world's Write. The list is module.defaultInstanceProjectIds, which
 * UpdateInstance edits in place instead of rebuilding.
 */
#include <Orvane/Server/Management/Wbem/WbemServerInstanceRepository.hpp>

#include <algorithm>

#include <Orvane/Server/Management/Exceptions.hpp>
#include <Orvane/Server/Management/Wbem/Failures.hpp>

namespace Orvane::Server::Management::Wbem {

// Defined ahead of its callers, because its return type is deduced from the body and must be known
// where it is called.
template <typename Body>
auto WbemServerInstanceRepository::Run(const char* operation, std::vector<QN::UniString> arguments, Body body) {
  if (IsClosed()) QN_THROW(ProjectRepositoryException, "The repository is closed.");
  ServerSim::Failure failure =
      Admit(target_, std::string("ServerInstanceRepository.") + operation, std::move(arguments));
  if (failure) ThrowProjectRepositoryFailure(failure);
  return target_.world->Write([&](ServerSim::State& state) {
    ServerSim::Server* server = state.FindServer(target_.server);
    if (server == nullptr || static_cast<size_t>(target_.module) >= server->modules.size()) {
      QN_THROW(ProjectRepositoryException, "The management service cannot be reached.");
    }
    return body(server->modules[static_cast<size_t>(target_.module)]);
  });
}

bool WbemServerInstanceRepository::GetDefaultInstance(V1::ServerInstance& found) {
  return Run("GetDefaultInstance", {}, [&](ServerSim::Module& module) {
    // `found` stays as it was when the module has no default instance.
    if (!module.hasDefaultInstance) return false;
    QN::HashSet<QN::UniString> ids;
    for (const QN::UniString& id : module.defaultInstanceProjectIds) ids.Add(id);
    found.SetProjects(ids);
    return true;
  });
}

void WbemServerInstanceRepository::UpdateInstance(const V1::ServerInstance& instance) {
  Run("UpdateInstance", {}, [&](ServerSim::Module& module) {
    if (!module.hasDefaultInstance) QN_THROW(ProjectRepositoryObjectNotFoundException, "The object does not exist.");
    std::vector<QN::UniString>& listed = module.defaultInstanceProjectIds;
    // Removal first, then additions: with a, b, c listed and c, d, a given, b goes, a and c keep
    // their places and d is appended, giving a, c, d.
    std::erase_if(listed, [&](const QN::UniString& id) { return !instance.GetProjects().Contains(id); });
    for (const QN::UniString& id : instance.GetProjects()) {
      if (std::find(listed.begin(), listed.end(), id) == listed.end()) listed.push_back(id);
    }
  });
}

void WbemServerInstanceRepository::Close() {
  closed_.store(true);
  ServerSim::Failure failure = Admit(target_, "ServerInstanceRepository.Close", {});
  if (failure) ThrowProjectRepositoryFailure(failure);
}

}  // namespace Orvane::Server::Management::Wbem
