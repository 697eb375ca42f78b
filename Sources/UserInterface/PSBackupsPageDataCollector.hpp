#pragma once

#include <memory>

#include <Orvane/Server/Management/Exceptions.hpp>
#include <Orvane/Server/Management/V1/ManagedObjectConnection.hpp>
#include <QN/Runnable.hpp>
#include <QN/UniString.hpp>

#include "UserInterface/PSBackupsPage_13.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// The managed object named `name` as a `T`. Throws ManagedProjectNotFoundException "Project not found." when
// the connection has none or one of another class, and what the connection throws.
template <typename T>
QN::CountedPtr<T> FindManagedObject(Orvane::Server::Management::V1::ManagedObjectConnection& connection,
                                    const QN::UniString& name) {
  QN::CountedPtr<T> object = connection.GetObject(name).template TryCast<T>();
  if (!object) QN_THROW(Orvane::Server::Management::ManagedProjectNotFoundException, "Project not found.");
  return object;
}

// Reads the backups of one project through the first-generation managed objects, on a thread of its own, and
// hands the table over to the backups page that started it, when that page still exists. Runs once. A failure
// is logged and delivers what was read before it (usually nothing).
//
// Thread rules: one thread at a time. Built on the user-interface thread and run on the collector's thread.
class PSBackupsPageDataCollector : public QN::Runnable {
 public:
  // The project's id and module version text are copied: the record may go before the thread ends.
  PSBackupsPageDataCollector(QN::UniString projectId, QN::UniString version,
                             std::weak_ptr<PSBackupsPage_13::HandOver> handOver);

  void Run() override;

 private:
  PSBackupsPage_13::BackupTable ReadBackups();

  QN::UniString projectId_;
  QN::UniString version_;
  std::weak_ptr<PSBackupsPage_13::HandOver> handOver_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
