/*
 * Builds the tree of exception types that callers of the management model catch, with three
 * branches under one root: user repositories, project repositories and managed objects. Each
 * declaration names a type, its direct base and its qualified name as text, so a base has to be
 * declared before the types built on it. A handler for a branch's base also takes that branch's
 * variants, so a handler for a variant must stand before the one for its base.
 */
#pragma once

#include <QN/Exceptions.hpp>

// The failures of the management model. Repository failures come in a general form and in variants that
// tell what was wrong with the object; a connection failure of the user repository is a user repository
// failure too.
namespace Orvane::Server::Management {

using QN::GeneralException;

QN_DECLARE_EXCEPTION(ManagementException, GeneralException, "Orvane::Server::Management::ManagementException");

QN_DECLARE_EXCEPTION(UserRepositoryException, ManagementException,
                     "Orvane::Server::Management::UserRepositoryException");
// Shares its base with the object variants, so code that catches only UserRepositoryException
// cannot tell a failed connection from a bad object.
QN_DECLARE_EXCEPTION(UserRepositoryConnectionException, UserRepositoryException,
                     "Orvane::Server::Management::UserRepositoryConnectionException");
QN_DECLARE_EXCEPTION(UserRepositoryObjectAlreadyExistsException, UserRepositoryException,
                     "Orvane::Server::Management::UserRepositoryObjectAlreadyExistsException");
QN_DECLARE_EXCEPTION(UserRepositoryObjectInUseException, UserRepositoryException,
                     "Orvane::Server::Management::UserRepositoryObjectInUseException");
QN_DECLARE_EXCEPTION(UserRepositoryObjectNotFoundException, UserRepositoryException,
                     "Orvane::Server::Management::UserRepositoryObjectNotFoundException");
QN_DECLARE_EXCEPTION(UserRepositoryValidatorException, UserRepositoryException,
                     "Orvane::Server::Management::UserRepositoryValidatorException");

// This branch has no connection variant: a closed repository or an unreachable server is reported
// with this general type itself.
QN_DECLARE_EXCEPTION(ProjectRepositoryException, ManagementException,
                     "Orvane::Server::Management::ProjectRepositoryException");
QN_DECLARE_EXCEPTION(ProjectRepositoryObjectAlreadyExistsException, ProjectRepositoryException,
                     "Orvane::Server::Management::ProjectRepositoryObjectAlreadyExistsException");
QN_DECLARE_EXCEPTION(ProjectRepositoryObjectNotFoundException, ProjectRepositoryException,
                     "Orvane::Server::Management::ProjectRepositoryObjectNotFoundException");
QN_DECLARE_EXCEPTION(ProjectRepositoryValidatorException, ProjectRepositoryException,
                     "Orvane::Server::Management::ProjectRepositoryValidatorException");

QN_DECLARE_EXCEPTION(ManagedObjectException, ManagementException, "Orvane::Server::Management::ManagedObjectException");
// A refused login also lands in handlers for ManagedObjectException; catch this type first where
// the two need different treatment.
QN_DECLARE_EXCEPTION(ManagedObjectAuthorizationException, ManagedObjectException,
                     "Orvane::Server::Management::ManagedObjectAuthorizationException");
QN_DECLARE_EXCEPTION(ManagedProjectNotFoundException, ManagedObjectException,
                     "Orvane::Server::Management::ManagedProjectNotFoundException");

}  // namespace Orvane::Server::Management
