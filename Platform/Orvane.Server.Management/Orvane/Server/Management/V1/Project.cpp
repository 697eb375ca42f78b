/*
 * Answers membership and backup schedule questions about a project and compares its content. The
 * yes-or-no lookups probe the hash sets, while the getters walk them to copy out the full record.
 */
#include <Orvane/Server/Management/V1/Project.hpp>

#include <Orvane/Server/Management/RecordSets.hpp>
#include <Orvane/Server/Management/V1/GroupIdentifiers.hpp>

namespace Orvane::Server::Management::V1 {

bool Project::HasMember(const QN::UniString& memberId) const { return members_.Contains(ProjectMember(memberId)); }

bool Project::IsMember(const QN::UniString& memberId) const {
  // With the everyone group listed, this is true for any identifier, even one for which GetMember
  // finds no record.
  return HasMember(memberId) || HasMember(GroupIdentifiers::EveryOne);
}

// On false, `member` keeps what the caller put in it.
bool Project::GetMember(const QN::UniString& memberId, ProjectMember& member) const {
  for (const ProjectMember& m : members_) {
    if (m.GetMemberId() == memberId) {
      member = m;
      return true;
    }
  }
  return false;
}

bool Project::IsBackupSchedule(const QN::UniString& id) const {
  // The probe carries only an identifier, so the lookup works only while the schedule's equality
  // and hash ignore its other fields.
  ProjectBackupSchedule probe;
  probe.SetId(id);
  return schedules_.Contains(probe);
}

bool Project::GetBackupSchedule(const QN::UniString& id, ProjectBackupSchedule& schedule) const {
  for (const ProjectBackupSchedule& s : schedules_) {
    if (s.GetId() == id) {
      schedule = s;
      return true;
    }
  }
  return false;
}

// A field added to Project has to be added here too, or changes to it go unnoticed; members and
// schedules compare regardless of order.
bool Project::IsContentEqual(const Project& other) const {
  return name_ == other.name_ && description_ == other.description_ && password_ == other.password_ &&
         status_ == other.status_ && maxBackupCounter_ == other.maxBackupCounter_ && category_ == other.category_ &&
         location_ == other.location_ && SetsEqual(members_, other.members_) && SetsEqual(schedules_, other.schedules_);
}

}  // namespace Orvane::Server::Management::V1
