/*
 * Takes the built-in group identifiers from the server simulation's own constants, so that both
 * sides name the same groups by the same text.
 */
#include <Orvane/Server/Management/V1/GroupIdentifiers.hpp>

#include <ServerSim/UserStore.hpp>

namespace Orvane::Server::Management::V1 {

const QN::UniString GroupIdentifiers::Administrators = ServerSim::GroupIds::Administrators;
const QN::UniString GroupIdentifiers::ProjectManagers = ServerSim::GroupIds::ProjectManagers;
const QN::UniString GroupIdentifiers::EveryOne = ServerSim::GroupIds::EveryOne;

}  // namespace Orvane::Server::Management::V1
