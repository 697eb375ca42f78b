#pragma once

#include <cstdint>

#include <Orvane/Server/Management/V1/Project.hpp>
#include <Orvane/Server/Management/V1/ProjectBackupSchedule.hpp>
#include <Orvane/Server/Management/V1/ProjectMember.hpp>
#include <Orvane/Server/Management/V2/Project.hpp>
#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>

namespace OVC {

// The generation of the management interface a record or repository belongs to.
enum RepositoryVersion : int32_t {
  NoRepositoryVersion = 0,  // a module version below 13
  RepositoryVersion1 = 1,   // module version 13
  RepositoryVersion2 = 2,   // module versions above 13
};

// The generation that serves a server module of `moduleVersion`.
RepositoryVersion RepositoryVersionOfModule(uint32_t moduleVersion);

// The project record of the management tool. It carries a first- and a second-generation record side by
// side, is tagged with the server module version it came from, and answers every accessor from the record
// its generation selects. A record of no generation answers defaults (empty texts, status 2, no members)
// and ignores every setter.
//
// Thread rules: one thread at a time (a value type).
class ProjectInterface {
 public:
  // Status as the record presents it; the management records store it plus one (1, 2, 3).
  enum Status : int32_t { Status0 = 0, Status1 = 1, Status2 = 2 };

  using MemberSet = QN::HashSet<Orvane::Server::Management::V1::ProjectMember>;
  using ScheduleSet = QN::HashSet<Orvane::Server::Management::V1::ProjectBackupSchedule>;

  explicit ProjectInterface(unsigned int moduleVersion = 0);
  ProjectInterface(const Orvane::Server::Management::V1::Project& project, unsigned int moduleVersion);
  ProjectInterface(const Orvane::Server::Management::V2::Project& project, unsigned int moduleVersion);
  ProjectInterface(const ProjectInterface& other);
  ProjectInterface& operator=(const ProjectInterface& other);
  ~ProjectInterface();

  RepositoryVersion GetVersion() const { return version_; }
  unsigned int GetModuleVersion() const { return moduleVersion_; }
  // The module version as decimal text ("13", "0").
  QN::UniString GetVersionString() const;

  const Orvane::Server::Management::V1::Project& GetV1Project() const { return v1_; }
  Orvane::Server::Management::V1::Project& GetV1Project() { return v1_; }
  const Orvane::Server::Management::V2::Project& GetV2Project() const { return v2_; }
  Orvane::Server::Management::V2::Project& GetV2Project() { return v2_; }
  const Orvane::Server::Management::V2::Project& GetProject() const { return v2_; }
  Orvane::Server::Management::V2::Project& GetProject() { return v2_; }

  const QN::UniString& GetId() const;
  void SetId(const QN::UniString& id);
  const QN::UniString& GetName() const;
  void SetName(const QN::UniString& name);
  const QN::UniString& GetDescription() const;
  void SetDescription(const QN::UniString& description);
  const QN::UniString& GetPassword() const;
  void SetPassword(const QN::UniString& password);
  const QN::UniString& GetProjectCategory() const;
  void SetProjectCategory(const QN::UniString& category);
  const QN::UniString& GetProjectLocation() const;
  void SetProjectLocation(const QN::UniString& location);
  // Only second-generation records have a project version.
  const QN::UniString& GetProjectVersion() const;
  void SetProjectVersion(const QN::UniString& version);

  Status GetStatus() const;
  // Values other than 0, 1 and 2 leave the stored state unchanged.
  void SetStatus(const Status& status);
  const unsigned int& GetMaxBackupCounter() const;
  void SetMaxBackupCounter(const unsigned int& counter);

  const MemberSet& GetMembers() const;
  MemberSet& GetMembers();
  void SetMembers(const MemberSet& members);
  bool HasMember(const QN::UniString& userName) const;
  bool IsMember(const QN::UniString& userName) const;
  bool GetMember(const QN::UniString& userName, Orvane::Server::Management::V1::ProjectMember& member) const;

  const ScheduleSet& GetBackupSchedules() const;
  ScheduleSet& GetBackupSchedules();
  void SetBackupSchedules(const ScheduleSet& schedules);
  bool IsBackupSchedule(const QN::UniString& id) const;
  bool GetBackupSchedule(const QN::UniString& id,
                         Orvane::Server::Management::V1::ProjectBackupSchedule& schedule) const;

  // Whether the selected records hold the same content (identifiers aside); false without a generation.
  bool IsContentEqual(const ProjectInterface& other) const;
  // Same generation, module version and identifiers of both records; nothing else is compared.
  bool operator==(const ProjectInterface& other) const;
  bool operator!=(const ProjectInterface& other) const { return !(*this == other); }

 private:
  // The record the generation selects; null without a generation.
  const Orvane::Server::Management::V1::Project* Selected() const;
  Orvane::Server::Management::V1::Project* Selected();

  unsigned int moduleVersion_;
  RepositoryVersion version_;
  Orvane::Server::Management::V1::Project v1_;
  Orvane::Server::Management::V2::Project v2_;
  unsigned int defaultMaxBackupCounter_ = 0;
  QN::UniString defaultText_;
  MemberSet defaultMembers_;
  ScheduleSet defaultSchedules_;
};

}  // namespace OVC
