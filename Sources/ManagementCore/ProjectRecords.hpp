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
  NoRepositoryVersion = 0,  // no generation; where an operation takes a generation, "either"
  RepositoryVersion1 = 1,   // the first generation, served by module 13
  RepositoryVersion2 = 2,   // the second generation, served by the later modules
};

// What both builds' project record (OVC::ProjectInterface) have in common: a first- and a second-generation
// management record side by side, of which the record's generation selects the one every accessor answers
// from. A record of no generation answers defaults (empty texts, status 2, no members) and ignores every
// setter. How the generation is chosen and named is the record's own.
//
// Thread rules: one thread at a time (a value type).
class ProjectRecords {
 public:
  // Status as the record presents it; the management records store it plus one (1, 2, 3).
  enum Status : int32_t { Status0 = 0, Status1 = 1, Status2 = 2 };

  using MemberSet = QN::HashSet<Orvane::Server::Management::V1::ProjectMember>;
  using ScheduleSet = QN::HashSet<Orvane::Server::Management::V1::ProjectBackupSchedule>;

  RepositoryVersion GetVersion() const { return version_; }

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
  bool IsContentEqual(const ProjectRecords& other) const;

  // Whether the record carries settings that its project on the server does not hold: those of a new project
  // made from it whose settings could not be written onto it. Copied with the record; a record made from the
  // server's carries none.
  bool HasUnwrittenSettings() const { return unwrittenSettings_; }
  void SetUnwrittenSettings(bool unwritten) { unwrittenSettings_ = unwritten; }

 protected:
  explicit ProjectRecords(RepositoryVersion version) : version_(version) {}
  ProjectRecords(const Orvane::Server::Management::V1::Project& project) : version_(RepositoryVersion1), v1_(project) {}
  ProjectRecords(const Orvane::Server::Management::V2::Project& project) : version_(RepositoryVersion2), v2_(project) {}
  // Copies the generation, both records and whether they carry unwritten settings; the fallback values stay this
  // record's own.
  ProjectRecords(const ProjectRecords& other);
  ProjectRecords& operator=(const ProjectRecords& other);
  ~ProjectRecords();

  // Same generation and identifiers of both records; nothing else is compared.
  bool SameRecords(const ProjectRecords& other) const;
  // Replaces the generation and resets the fallback values.
  void SetGeneration(RepositoryVersion version);

 private:
  // The record the generation selects; null without a generation.
  const Orvane::Server::Management::V1::Project* Selected() const;
  Orvane::Server::Management::V1::Project* Selected();

  RepositoryVersion version_;
  Orvane::Server::Management::V1::Project v1_;
  Orvane::Server::Management::V2::Project v2_;
  unsigned int defaultMaxBackupCounter_ = 0;
  QN::UniString defaultText_;
  MemberSet defaultMembers_;
  ScheduleSet defaultSchedules_;
  bool unwrittenSettings_ = false;
};

}  // namespace OVC
