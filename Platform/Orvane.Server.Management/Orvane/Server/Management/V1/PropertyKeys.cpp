/*
 * Defines the key strings under which the four connection property sets hold their URL, principal
 * and credentials. Each set has its own prefix, so keys of different sets never collide. The text
 * is what a lookup matches, so changing a string here breaks property sets that spell the old one
 * out.
 */
#include <Orvane/Server/Management/V1/ManagedObjectConnectionProperties.hpp>
#include <Orvane/Server/Management/V1/ProjectRepositoryProperties.hpp>
#include <Orvane/Server/Management/V1/ServerInstanceRepositoryProperties.hpp>
#include <Orvane/Server/Management/V1/UserRepositoryProperties.hpp>

namespace Orvane::Server::Management::V1 {

// Namespace-scope objects: C++ does not order dynamic initialization across source files, so a
// static initializer elsewhere must not count on these keys being built.
const QN::UniString UserRepositoryProperties::UserRepositoryUrl = "orvane.management.user-repository.url";
const QN::UniString UserRepositoryProperties::UserRepositoryPrincipal = "orvane.management.user-repository.principal";
const QN::UniString UserRepositoryProperties::UserRepositoryCredentials =
    "orvane.management.user-repository.credentials";

const QN::UniString ProjectRepositoryProperties::ProjectRepositoryUrl = "orvane.management.project-repository.url";
const QN::UniString ProjectRepositoryProperties::ProjectRepositoryPrincipal =
    "orvane.management.project-repository.principal";
const QN::UniString ProjectRepositoryProperties::ProjectRepositoryCredentials =
    "orvane.management.project-repository.credentials";

const QN::UniString ServerInstanceRepositoryProperties::ServerInstanceRepositoryUrl =
    "orvane.management.server-instance-repository.url";
const QN::UniString ServerInstanceRepositoryProperties::ServerInstanceRepositoryPrincipal =
    "orvane.management.server-instance-repository.principal";
const QN::UniString ServerInstanceRepositoryProperties::ServerInstanceRepositoryCredentials =
    "orvane.management.server-instance-repository.credentials";

// The prefix here is plain "connection", unlike the three repository sets, whose prefixes follow
// their class names.
const QN::UniString ManagedObjectConnectionProperties::ConnectionUrl = "orvane.management.connection.url";
const QN::UniString ManagedObjectConnectionProperties::ConnectionPrincipal = "orvane.management.connection.principal";
const QN::UniString ManagedObjectConnectionProperties::ConnectionCredentials =
    "orvane.management.connection.credentials";

}  // namespace Orvane::Server::Management::V1
