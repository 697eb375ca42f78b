#include "ManagementCore/ProjectInterface.hpp"

namespace OVC {

namespace V1 = Orvane::Server::Management::V1;
namespace V2 = Orvane::Server::Management::V2;

RepositoryVersion RepositoryVersionOfModule(uint32_t moduleVersion) {
  if (moduleVersion == 13) return RepositoryVersion1;
  return moduleVersion > 13 ? RepositoryVersion2 : NoRepositoryVersion;
}

ProjectInterface::ProjectInterface(unsigned int moduleVersion)
    : moduleVersion_(moduleVersion), version_(RepositoryVersionOfModule(moduleVersion)) {}

ProjectInterface::ProjectInterface(const V1::Project& project, unsigned int moduleVersion)
    : moduleVersion_(moduleVersion), version_(RepositoryVersion1), v1_(project) {}

ProjectInterface::ProjectInterface(const V2::Project& project, unsigned int moduleVersion)
    : moduleVersion_(moduleVersion), version_(RepositoryVersion2), v2_(project) {}

ProjectInterface::ProjectInterface(const ProjectInterface& other)
    : moduleVersion_(other.moduleVersion_), version_(other.version_), v1_(other.v1_), v2_(other.v2_) {}

ProjectInterface& ProjectInterface::operator=(const ProjectInterface& other) {
  moduleVersion_ = other.moduleVersion_;
  version_ = other.version_;
  v1_ = other.v1_;
  v2_ = other.v2_;
  return *this;
}

ProjectInterface::~ProjectInterface() = default;

QN::UniString ProjectInterface::GetVersionString() const { return QN::UniString::Printf("%u", moduleVersion_); }

const V1::Project* ProjectInterface::Selected() const {
  switch (version_) {
    case RepositoryVersion1:
      return &v1_;
    case RepositoryVersion2:
      return &v2_;
    default:
      return nullptr;
  }
}

V1::Project* ProjectInterface::Selected() {
  return const_cast<V1::Project*>(static_cast<const ProjectInterface*>(this)->Selected());
}

#define OVC_RECORD_TEXT(Field)                                       \
  const QN::UniString& ProjectInterface::Get##Field() const {        \
    const V1::Project* record = Selected();                          \
    return record != nullptr ? record->Get##Field() : defaultText_;  \
  }                                                                  \
  void ProjectInterface::Set##Field(const QN::UniString& value) {    \
    if (V1::Project* record = Selected()) record->Set##Field(value); \
  }

OVC_RECORD_TEXT(Id)
OVC_RECORD_TEXT(Name)
OVC_RECORD_TEXT(Description)
OVC_RECORD_TEXT(Password)
OVC_RECORD_TEXT(ProjectCategory)
OVC_RECORD_TEXT(ProjectLocation)

#undef OVC_RECORD_TEXT

const QN::UniString& ProjectInterface::GetProjectVersion() const {
  return version_ == RepositoryVersion2 ? v2_.GetProjectVersion() : defaultText_;
}

void ProjectInterface::SetProjectVersion(const QN::UniString& version) {
  if (version_ == RepositoryVersion2) v2_.SetProjectVersion(version);
}

ProjectInterface::Status ProjectInterface::GetStatus() const {
  const V1::Project* record = Selected();
  if (record == nullptr) return Status2;
  switch (record->GetStatus()) {
    case 1:
      return Status0;
    case 2:
      return Status1;
    default:
      return Status2;
  }
}

void ProjectInterface::SetStatus(const Status& status) {
  V1::Project* record = Selected();
  if (record == nullptr || status < Status0 || status > Status2) return;
  record->SetStatus(static_cast<int32_t>(status) + 1);
}

const unsigned int& ProjectInterface::GetMaxBackupCounter() const {
  const V1::Project* record = Selected();
  return record != nullptr ? record->GetMaxBackupCounter() : defaultMaxBackupCounter_;
}

void ProjectInterface::SetMaxBackupCounter(const unsigned int& counter) {
  if (V1::Project* record = Selected()) record->SetMaxBackupCounter(counter);
}

const ProjectInterface::MemberSet& ProjectInterface::GetMembers() const {
  const V1::Project* record = Selected();
  return record != nullptr ? record->GetMembers() : defaultMembers_;
}

ProjectInterface::MemberSet& ProjectInterface::GetMembers() {
  V1::Project* record = Selected();
  return record != nullptr ? record->GetMembers() : defaultMembers_;
}

void ProjectInterface::SetMembers(const MemberSet& members) {
  if (V1::Project* record = Selected()) record->SetMembers(members);
}

bool ProjectInterface::HasMember(const QN::UniString& userName) const {
  const V1::Project* record = Selected();
  return record != nullptr && record->HasMember(userName);
}

bool ProjectInterface::IsMember(const QN::UniString& userName) const {
  const V1::Project* record = Selected();
  return record != nullptr && record->IsMember(userName);
}

bool ProjectInterface::GetMember(const QN::UniString& userName, V1::ProjectMember& member) const {
  const V1::Project* record = Selected();
  return record != nullptr && record->GetMember(userName, member);
}

const ProjectInterface::ScheduleSet& ProjectInterface::GetBackupSchedules() const {
  const V1::Project* record = Selected();
  return record != nullptr ? record->GetBackupSchedules() : defaultSchedules_;
}

ProjectInterface::ScheduleSet& ProjectInterface::GetBackupSchedules() {
  V1::Project* record = Selected();
  return record != nullptr ? record->GetBackupSchedules() : defaultSchedules_;
}

void ProjectInterface::SetBackupSchedules(const ScheduleSet& schedules) {
  if (V1::Project* record = Selected()) record->SetBackupSchedules(schedules);
}

bool ProjectInterface::IsBackupSchedule(const QN::UniString& id) const {
  const V1::Project* record = Selected();
  return record != nullptr && record->IsBackupSchedule(id);
}

bool ProjectInterface::GetBackupSchedule(const QN::UniString& id, V1::ProjectBackupSchedule& schedule) const {
  const V1::Project* record = Selected();
  return record != nullptr && record->GetBackupSchedule(id, schedule);
}

bool ProjectInterface::IsContentEqual(const ProjectInterface& other) const {
  const V1::Project* record = Selected();
  if (record == nullptr) return false;
  const V1::Project& otherRecord = version_ == RepositoryVersion1 ? other.v1_ : other.v2_;
  return record->IsContentEqual(otherRecord);
}

bool ProjectInterface::operator==(const ProjectInterface& other) const {
  return version_ == other.version_ && moduleVersion_ == other.moduleVersion_ && v1_.GetId() == other.v1_.GetId() &&
         v2_.GetId() == other.v2_.GetId();
}

}  // namespace OVC
