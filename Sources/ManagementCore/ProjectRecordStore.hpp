#pragma once

#include <QN/UniString.hpp>

#include "ManagementCore/ProjectInterface.hpp"

namespace Orvane::Server::ManagementTool::Core {

// The project records of one connected repository, for work that runs away from the repository manager's
// thread (behind the waiting dialog, on a thread of its own). Each operation is one call of the repository on
// the calling thread: no waiting strategy, no alert, no retry; the management library's exceptions reach the
// caller. The repository manager hands it out (GetRecordStore); it holds its own reference to the repository,
// so a reconnection of the manager meanwhile leaves it working on the repository it was made with (which the
// reconnection closed: its calls then fail).
//
// Thread rules: any thread (one call at a time).
class ProjectRecordStore {
 public:
  virtual ~ProjectRecordStore() = default;

  // Replaces `project` with the server's current record of project `id`; false when the repository has no
  // such project.
  virtual bool Read(const QN::UniString& id, OVC::ProjectInterface& project) = 0;
  // Writes `project` over the server's record of its id; false, with nothing sent, for a record of another
  // generation than the repository's.
  virtual bool Update(const OVC::ProjectInterface& project) = 0;
};

}  // namespace Orvane::Server::ManagementTool::Core
