#pragma once

#include <cstdint>

namespace Orvane::Server::ManagementTool::Core {

// The process-wide management connection: the current management server, its repository sessions and the one
// worker on which every management request runs, one after another.
class ServerConnectionManager {
 public:
  // The outcome of a repository request; every repository task stores one.
  enum ErrorType : int32_t {
    NoError = 0,
    ConnectionFailure = 1,
    TargetNotFound = 2,
    ObjectAlreadyExists = 3,
    ObjectInUse = 4,
    ObjectNotFound = 5,
    ValidationFailed = 6,
    OtherError = 7,
  };

  // The kind of object an alert speaks of; 1 to 8 are the items of the object-word string list 32102.
  enum ObjectType : int32_t {
    NoObject = 0,
    CustomPropertyObject = 1,
    PermissionObject = 2,
    PermissionSetObject = 3,
    UserObject = 4,
    RoleObject = 5,
    GroupObject = 6,
    ProjectObject = 7,
    ProjectCategoryObject = 8,
  };

  // Which repositories a connection prepares; 0 names none.
  enum ConnectionType : int32_t {
    UserRepositoryConnection = 1,
    ProjectRepositoryConnection = 2,
    BothConnections = 3,
  };
};

}  // namespace Orvane::Server::ManagementTool::Core
