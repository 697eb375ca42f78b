#pragma once

#include <cstdint>

#include <Orvane/Server/Management/V1/ManagedObject.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V1 {

class ManagedProject;

// One backup of a project: automatic (type 1) or kept by hand (type 2). Failures throw ManagedObjectException.
class ManagedProjectBackup : public ManagedObject {
 public:
  virtual QN::UniString GetId() const = 0;
  virtual QN::UniString GetName() const = 0;
  virtual int32_t GetType() const = 0;
  virtual int64_t GetTime() const = 0;
  // Turns the backup into one kept by hand under `name`.
  virtual void Keep(const QN::UniString& name, const QN::UniString& description) = 0;
  // A new project made from the backup, made by the connection's principal at the time of the rollback.
  virtual QN::CountedPtr<ManagedProject> RollbackIntoNewProject(const QN::UniString& name) = 0;
  // Puts the backup's content back into its project.
  virtual void RollbackOverwrite() = 0;
  virtual void Delete() = 0;
};

}  // namespace Orvane::Server::Management::V1
