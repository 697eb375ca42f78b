/*
 * Looks a service name up among the current world's running daemons, then its stopped ones, and
 * turns a name found in neither into an exception.
 */
#include <Orvane/ServiceDaemonManager/ServiceDaemonManager.hpp>

#include <ServerSim/World.hpp>

namespace Orvane::ServiceDaemonManager {

ServiceDaemonManager& ServiceDaemonManager::GetInstance() {
  static ServiceDaemonManager instance;
  return instance;
}

bool ServiceDaemonManager::IsServiceDaemonRunning(const QN::UniString& name) const {
  int answer = ServerSim::World::Current()->Read([&](const ServerSim::State& state) {
    if (state.machine.runningDaemons.count(name) != 0) return 1;
    return state.machine.stoppedDaemons.count(name) != 0 ? 0 : -1;
  });
  // Thrown only after Read has returned, so the exception never passes through the callback.
  if (answer < 0) QN_THROW(ServiceDaemonNotFoundException, "The service is not installed.");
  return answer == 1;
}

}  // namespace Orvane::ServiceDaemonManager
