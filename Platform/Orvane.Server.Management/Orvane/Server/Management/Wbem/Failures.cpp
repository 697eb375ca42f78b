/*
 * Turns a failure of the simulated server into the exception type that callers of one family of
 * management objects expect. Each function looks at the failure's kind alone and leaves by
 * throwing in every branch, as its noreturn declaration demands. A kind without a case of its own
 * ends in the default branch, so a newly added kind still throws.
 */
#include <Orvane/Server/Management/Wbem/Failures.hpp>

#include <Orvane/Server/Management/Exceptions.hpp>

namespace Orvane::Server::Management::Wbem {

using ServerSim::FailureKind;

void ThrowUserRepositoryFailure(const ServerSim::Failure& failure) {
  switch (failure.kind) {
    case FailureKind::AlreadyExists:
      QN_THROW(UserRepositoryObjectAlreadyExistsException, "The object already exists.");
    case FailureKind::InUse:
      QN_THROW(UserRepositoryObjectInUseException, "The object is in use.");
    case FailureKind::NotFound:
      QN_THROW(UserRepositoryObjectNotFoundException, "The object does not exist.");
    case FailureKind::Validator:
      QN_THROW(UserRepositoryValidatorException, "The object is not valid.");
    case FailureKind::Generic:
    // Generic and Refused need their own cases, because the default below reports an unreachable
    // service instead.
    case FailureKind::Refused:
      QN_THROW(UserRepositoryException, "The user repository failed.");
    case FailureKind::AuthenticationFailed:
      QN_THROW(UserRepositoryConnectionException, "The login was refused.");
    default:
      QN_THROW(UserRepositoryConnectionException, "The management service cannot be reached.");
  }
}

void ThrowProjectRepositoryFailure(const ServerSim::Failure& failure) {
  switch (failure.kind) {
    case FailureKind::AlreadyExists:
      QN_THROW(ProjectRepositoryObjectAlreadyExistsException, "The object already exists.");
    case FailureKind::NotFound:
      QN_THROW(ProjectRepositoryObjectNotFoundException, "The object does not exist.");
    case FailureKind::Validator:
      QN_THROW(ProjectRepositoryValidatorException, "The object is not valid.");
    // Throws the same type as the default; only the message tells a refused login apart.
    case FailureKind::AuthenticationFailed:
      QN_THROW(ProjectRepositoryException, "The login was refused.");
    default:
      QN_THROW(ProjectRepositoryException, "The project repository failed.");
  }
}

void ThrowManagedObjectFailure(const ServerSim::Failure& failure) {
  switch (failure.kind) {
    case FailureKind::AuthenticationFailed:
      QN_THROW(ManagedObjectAuthorizationException, "The login was refused.");
    case FailureKind::NotFound:
      QN_THROW(ManagedProjectNotFoundException, "Project not found.");
    // AlreadyExists, InUse and Validator end here too.
    default:
      QN_THROW(ManagedObjectException, "The managed object failed.");
  }
}

}  // namespace Orvane::Server::Management::Wbem
