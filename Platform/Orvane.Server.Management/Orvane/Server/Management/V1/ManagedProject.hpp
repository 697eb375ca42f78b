#pragma once

#include <Orvane/Server/Management/V1/ManagedObject.hpp>
#include <Orvane/Server/Management/V1/ManagedProjectBackup.hpp>
#include <QN/Array.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V1 {

// A project as a managed object: its backups. Failures throw ManagedObjectException.
class ManagedProject : public ManagedObject {
 public:
  virtual QN::UniString GetProjectId() const = 0;
  // Appends the project's backups; returns whether the list could be read.
  virtual bool GetBackups(QN::Array<QN::CountedPtr<ManagedProjectBackup>>& backups) = 0;
  virtual QN::CountedPtr<ManagedProjectBackup> CreateBackup(const QN::UniString& login, const QN::UniString& name,
                                                            const QN::UniString& description) = 0;
  // Makes a new project from this one under `name` (a new id, the same content and members, made by the
  // connection's principal at the time of copying) in the module and its default instance, and returns the new
  // project's managed object. A name already taken throws.
  virtual QN::CountedPtr<ManagedProject> CreateProjectFrom(const QN::UniString& name) = 0;
};

}  // namespace Orvane::Server::Management::V1
