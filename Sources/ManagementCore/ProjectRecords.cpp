/*
 * Holds a first- and a second-generation project record and routes each accessor to one of them.
 * Selected() makes that choice from version_, and the accessors build on it, apart from the
 * project version, which goes straight to v2_. Without a generation Selected() gives null: getters
 * then fall back to the default members, and setters and look-ups do nothing.
 */
#include "ManagementCore/ProjectRecords.hpp"

namespace OVC {

namespace V1 = Orvane::Server::Management::V1;

// The fields are listed by hand here and in operator=, so a new field that copies must carry has
// to be added to both.
ProjectRecords::ProjectRecords(const ProjectRecords& other)
    : version_(other.version_), v1_(other.v1_), v2_(other.v2_), unwrittenSettings_(other.unwrittenSettings_) {}

ProjectRecords& ProjectRecords::operator=(const ProjectRecords& other) {
  version_ = other.version_;
  v1_ = other.v1_;
  v2_ = other.v2_;
  unwrittenSettings_ = other.unwrittenSettings_;
  return *this;
}

ProjectRecords::~ProjectRecords() = default;

// The record that the generation does not select counts too: two first-generation records with
// equal v1_ identifiers still differ when their v2_ identifiers do.
bool ProjectRecords::SameRecords(const ProjectRecords& other) const {
  return version_ == other.version_ && v1_.GetId() == other.v1_.GetId() && v2_.GetId() == other.v2_.GetId();
}

// Nothing is converted between the records. Going from generation 1 to 2 makes the accessors show
// whatever v2_ holds, while v1_ keeps its data.
void ProjectRecords::SetGeneration(RepositoryVersion version) {
  version_ = version;
  defaultMaxBackupCounter_ = 0;
  defaultText_ = QN::UniString();
}

// A second-generation record is returned through a pointer to the first-generation type, which it
// extends, so the accessors need only one code path.
const V1::Project* ProjectRecords::Selected() const {
  switch (version_) {
    case RepositoryVersion1:
      return &v1_;
    case RepositoryVersion2:
      return &v2_;
    default:
      return nullptr;
  }
}

// The cast is valid because this overload runs on a non-const object; it keeps the choice of
// record in one place.
V1::Project* ProjectRecords::Selected() {
  return const_cast<V1::Project*>(static_cast<const ProjectRecords*>(this)->Selected());
}

// Defines the getter and setter of one text field. The getter returns a reference, so its fallback
// has to be a member and not a temporary.
#define OVC_RECORD_TEXT(Field)                                       \
  const QN::UniString& ProjectRecords::Get##Field() const {          \
    const V1::Project* record = Selected();                          \
    return record != nullptr ? record->Get##Field() : defaultText_;  \
  }                                                                  \
  void ProjectRecords::Set##Field(const QN::UniString& value) {      \
    if (V1::Project* record = Selected()) record->Set##Field(value); \
  }

OVC_RECORD_TEXT(Id)
OVC_RECORD_TEXT(Name)
OVC_RECORD_TEXT(Description)
OVC_RECORD_TEXT(Password)
OVC_RECORD_TEXT(ProjectCategory)
OVC_RECORD_TEXT(ProjectLocation)

#undef OVC_RECORD_TEXT

const QN::UniString& ProjectRecords::GetProjectVersion() const {
  // Reads v2_ directly, since Selected() returns the first-generation type, which has no project
  // version.
  return version_ == RepositoryVersion2 ? v2_.GetProjectVersion() : defaultText_;
}

void ProjectRecords::SetProjectVersion(const QN::UniString& version) {
  if (version_ == RepositoryVersion2) v2_.SetProjectVersion(version);
}

ProjectRecords::Status ProjectRecords::GetStatus() const {
  const V1::Project* record = Selected();
  if (record == nullptr) return Status2;
  // Stored 1 becomes Status0 and 2 becomes Status1; stored 3, and any other number, reads as
  // Status2.
  switch (record->GetStatus()) {
    case 1:
      return Status0;
    case 2:
      return Status1;
    default:
      return Status2;
  }
}

void ProjectRecords::SetStatus(const Status& status) {
  V1::Project* record = Selected();
  // The enum has a fixed integer type, so a cast can produce a value such as 7; it is dropped here
  // before it reaches the record.
  if (record == nullptr || status < Status0 || status > Status2) return;
  // Undoes the mapping of GetStatus: Status0 is stored as 1 and Status2 as 3.
  record->SetStatus(static_cast<int32_t>(status) + 1);
}

const unsigned int& ProjectRecords::GetMaxBackupCounter() const {
  const V1::Project* record = Selected();
  return record != nullptr ? record->GetMaxBackupCounter() : defaultMaxBackupCounter_;
}

void ProjectRecords::SetMaxBackupCounter(const unsigned int& counter) {
  if (V1::Project* record = Selected()) record->SetMaxBackupCounter(counter);
}

const ProjectRecords::MemberSet& ProjectRecords::GetMembers() const {
  const V1::Project* record = Selected();
  return record != nullptr ? record->GetMembers() : defaultMembers_;
}

// Changes made through the returned reference act on the selected record's own set, with no call
// of SetMembers.
ProjectRecords::MemberSet& ProjectRecords::GetMembers() {
  V1::Project* record = Selected();
  return record != nullptr ? record->GetMembers() : defaultMembers_;
}

void ProjectRecords::SetMembers(const MemberSet& members) {
  if (V1::Project* record = Selected()) record->SetMembers(members);
}

bool ProjectRecords::HasMember(const QN::UniString& userName) const {
  const V1::Project* record = Selected();
  return record != nullptr && record->HasMember(userName);
}

bool ProjectRecords::IsMember(const QN::UniString& userName) const {
  const V1::Project* record = Selected();
  return record != nullptr && record->IsMember(userName);
}

// Without a generation the look-up is not made, and `member` keeps what the caller put in it.
bool ProjectRecords::GetMember(const QN::UniString& userName, V1::ProjectMember& member) const {
  const V1::Project* record = Selected();
  return record != nullptr && record->GetMember(userName, member);
}

const ProjectRecords::ScheduleSet& ProjectRecords::GetBackupSchedules() const {
  const V1::Project* record = Selected();
  return record != nullptr ? record->GetBackupSchedules() : defaultSchedules_;
}

ProjectRecords::ScheduleSet& ProjectRecords::GetBackupSchedules() {
  V1::Project* record = Selected();
  return record != nullptr ? record->GetBackupSchedules() : defaultSchedules_;
}

void ProjectRecords::SetBackupSchedules(const ScheduleSet& schedules) {
  if (V1::Project* record = Selected()) record->SetBackupSchedules(schedules);
}

bool ProjectRecords::IsBackupSchedule(const QN::UniString& id) const {
  const V1::Project* record = Selected();
  return record != nullptr && record->IsBackupSchedule(id);
}

bool ProjectRecords::GetBackupSchedule(const QN::UniString& id, V1::ProjectBackupSchedule& schedule) const {
  const V1::Project* record = Selected();
  return record != nullptr && record->GetBackupSchedule(id, schedule);
}

bool ProjectRecords::IsContentEqual(const ProjectRecords& other) const {
  const V1::Project* record = Selected();
  // Without a generation a record is not even equal in content to itself.
  if (record == nullptr) return false;
  // The other side is picked by this record's generation, not by its own. A first-generation
  // record compared with a second-generation one is thus held against the v1_ of the latter.
  const V1::Project& otherRecord = version_ == RepositoryVersion1 ? other.v1_ : other.v2_;
  return record->IsContentEqual(otherRecord);
}

}  // namespace OVC
