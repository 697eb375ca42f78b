#pragma once

#include <cstdint>

#include <Orvane/Server/Management/V1/ProjectBackupSchedule.hpp>
#include <Orvane/Server/Management/V1/ProjectMember.hpp>
#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V1 {

// A project's status on the server (1, 2 or 3); what each means is the management model's.
using ProjectStatus = int32_t;

// A shared project as the first management generation describes it. The status is 1, 2 or 3.
//
// Thread rules: one thread at a time (a value type).
class Project {
 public:
  Project() = default;
  virtual ~Project() = default;
  Project(const Project&) = default;
  Project& operator=(const Project&) = default;

  const QN::UniString& GetId() const { return id_; }
  void SetId(const QN::UniString& id) { id_ = id; }
  const QN::UniString& GetName() const { return name_; }
  void SetName(const QN::UniString& name) { name_ = name; }
  const QN::UniString& GetDescription() const { return description_; }
  void SetDescription(const QN::UniString& text) { description_ = text; }
  const QN::UniString& GetPassword() const { return password_; }
  void SetPassword(const QN::UniString& password) { password_ = password; }
  int32_t GetStatus() const { return status_; }
  void SetStatus(int32_t status) { status_ = status; }
  const uint32_t& GetMaxBackupCounter() const { return maxBackupCounter_; }
  void SetMaxBackupCounter(const uint32_t& count) { maxBackupCounter_ = count; }
  const QN::UniString& GetProjectCategory() const { return category_; }
  void SetProjectCategory(const QN::UniString& category) { category_ = category; }
  const QN::UniString& GetProjectLocation() const { return location_; }
  void SetProjectLocation(const QN::UniString& location) { location_ = location; }
  // Who made the project (the login its insert was made with; empty when the server does not know) and when
  // (seconds since 1970, by the server's clock). The server stamps both on the insert, and on a copy with the
  // login that copies and the time of copying: what a record brings to an insert or an update is ignored.
  const QN::UniString& GetCreator() const { return creator_; }
  void SetCreator(const QN::UniString& login) { creator_ = login; }
  int64_t GetCreationTime() const { return creationTime_; }
  void SetCreationTime(int64_t time) { creationTime_ = time; }

  const QN::HashSet<ProjectMember>& GetMembers() const { return members_; }
  QN::HashSet<ProjectMember>& GetMembers() { return members_; }
  void SetMembers(const QN::HashSet<ProjectMember>& members) { members_ = members; }
  // Whether a member with this member id is listed.
  bool HasMember(const QN::UniString& memberId) const;
  // Whether the member id is listed or the project is open to everyone (the everyone group is a member).
  bool IsMember(const QN::UniString& memberId) const;
  bool GetMember(const QN::UniString& memberId, ProjectMember& member) const;

  const QN::HashSet<ProjectBackupSchedule>& GetBackupSchedules() const { return schedules_; }
  QN::HashSet<ProjectBackupSchedule>& GetBackupSchedules() { return schedules_; }
  void SetBackupSchedules(const QN::HashSet<ProjectBackupSchedule>& schedules) { schedules_ = schedules; }
  bool IsBackupSchedule(const QN::UniString& id) const;
  bool GetBackupSchedule(const QN::UniString& id, ProjectBackupSchedule& schedule) const;

  // Whether every field but the identifier and the server's stamps of the creation is equal.
  bool IsContentEqual(const Project& other) const;

 private:
  QN::UniString id_;
  QN::UniString name_;
  QN::UniString description_;
  QN::UniString password_;
  int32_t status_ = 1;
  uint32_t maxBackupCounter_ = 0;
  QN::HashSet<ProjectMember> members_;
  QN::HashSet<ProjectBackupSchedule> schedules_;
  QN::UniString category_;
  QN::UniString location_;
  QN::UniString creator_;
  int64_t creationTime_ = 0;
};

}  // namespace Orvane::Server::Management::V1
