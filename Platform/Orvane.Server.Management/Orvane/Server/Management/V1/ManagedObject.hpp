#pragma once

#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V1 {

// An object a managed-object connection hands out by name; its class tells what it is (a project, a
// backup, the authenticator).
//
// Thread rules: one thread at a time.
class ManagedObject {
 public:
  virtual ~ManagedObject() = default;
  virtual QN::UniString GetObjectName() const = 0;
};

}  // namespace Orvane::Server::Management::V1
