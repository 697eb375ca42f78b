#pragma once

#include <ServerSim/Failure.hpp>

namespace Orvane::Server::Management::Wbem {

// Throw the management library's exception for a failure of the simulated server.
[[noreturn]] void ThrowUserRepositoryFailure(const ServerSim::Failure& failure);
[[noreturn]] void ThrowProjectRepositoryFailure(const ServerSim::Failure& failure);
[[noreturn]] void ThrowManagedObjectFailure(const ServerSim::Failure& failure);

}  // namespace Orvane::Server::Management::Wbem
