/*
 * Reads the simulated client machine's name and accepts it only if a terminating null still fits:
 * capacity 16 takes at most 15 units.
 */
#include <OVCB/ComputerName.hpp>

#include <ServerSim/World.hpp>

namespace OVCB {

bool GetComputerName(QN::UniString& name, size_t capacity) {
  const QN::UniString machineName =
      ServerSim::World::Current()->Read([](const ServerSim::State& state) { return state.machine.computerName; });
  if (machineName.GetLength() >= capacity) return false;
  name = machineName;
  return true;
}

}  // namespace OVCB
