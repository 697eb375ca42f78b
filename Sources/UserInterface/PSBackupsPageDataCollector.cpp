/*
 * Reads a project's backups over a connection of its own and delivers the table to the page
 * through a weak reference. Run does the slow read first and only then checks whether the receiver
 * still exists. ReadBackups returns an empty table both for a project without backups and when no
 * connection could be made.
 */
#include "UserInterface/PSBackupsPageDataCollector.hpp"

#include <Orvane/Server/Management/V1/ManagedObjectNames.hpp>
#include <Orvane/Server/Management/V1/ManagedProject.hpp>
#include <QN/Array.hpp>
#include <QN/Log.hpp>
#include <QN/ScopeExit.hpp>

namespace Orvane::Server::ManagementTool::GUI {

namespace V1 = Orvane::Server::Management::V1;

namespace {

const QN::LogLine kReadFailed{"OVClient", QN::LogLevel::Error, "Backups page: the backups could not be read: %"};

}  // namespace

PSBackupsPageDataCollector::PSBackupsPageDataCollector(QN::UniString projectId, QN::UniString version,
                                                       std::weak_ptr<PSBackupsPage_13::HandOver> handOver)
    : projectId_(std::move(projectId)), version_(std::move(version)), handOver_(std::move(handOver)) {}

void PSBackupsPageDataCollector::Run() {
  PSBackupsPage_13::BackupTable backups = ReadBackups();
  // The lock keeps the receiver alive for the length of the call; if it is gone already, the table
  // is dropped.
  if (std::shared_ptr<PSBackupsPage_13::HandOver> handOver = handOver_.lock()) {
    handOver->RefreshBackups(std::move(backups));
  }
}

PSBackupsPage_13::BackupTable PSBackupsPageDataCollector::ReadBackups() {
  PSBackupsPage_13::BackupTable backups;
  QN::CountedPtr<V1::ManagedObjectConnection> connection = PSBackupsPage_13::CreateConnection(version_);
  if (!connection) return backups;
  // Set up after the null check, so each later way out, by return or by exception, closes a
  // connection that exists.
  QN::ScopeExit close([&connection] { PSBackupsPage_13::CloseConnection(*connection); });
  try {
    // A missing project throws here instead of giving null, so the pointer is used below without a
    // check.
    QN::CountedPtr<V1::ManagedProject> project =
        FindManagedObject<V1::ManagedProject>(*connection, V1::ManagedProjectNames::GetProjectName(projectId_));
    QN::Array<QN::CountedPtr<V1::ManagedProjectBackup>> found;
    if (!project->GetBackups(found)) return backups;
    for (const QN::CountedPtr<V1::ManagedProjectBackup>& backup : found) {
      PSBackupsPage_13::BackupItemData item{backup->GetId(), backup->GetName(), backup->GetType(), backup->GetTime(),
                                            PSBackupsPage_13::kNoChange};
      backups.Put(item.id, item);
    }
  } catch (const QN::QNException& e) {
    QN::logger.Write(kReadFailed, e.GetMessage());
  }
  return backups;
}

}  // namespace Orvane::Server::ManagementTool::GUI
