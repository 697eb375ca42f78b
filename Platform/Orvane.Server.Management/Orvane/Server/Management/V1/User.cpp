/*
 * Copies, compares and names user records. A copy gets its own default role, while assignment
 * builds on the copy constructor and Equals compares content rather than identity. A new field
 * must be added to the constructor, the assignment and Equals, or it is silently dropped or
 * ignored.
 */
#include <Orvane/Server/Management/V1/User.hpp>

#include <Orvane/Server/Management/RecordSets.hpp>

namespace Orvane::Server::Management::V1 {

namespace {

QN::Ref<Role, QN::Counter> CopyRole(const QN::Ref<Role, QN::Counter>& role) {
  return role.IsNull() ? QN::Ref<Role, QN::Counter>() : QN::MakeRef<Role>(*role);
}

}  // namespace

User::User(const User& other)
    : id_(other.id_),
      excluded_(other.excluded_),
      loginName_(other.loginName_),
      password_(other.password_),
      firstName_(other.firstName_),
      lastName_(other.lastName_),
      email_(other.email_),
      enabled_(other.enabled_),
      groups_(other.groups_),
      roles_(other.roles_),
      defaultRole_(CopyRole(other.defaultRole_)) {}

User& User::operator=(const User& other) {
  if (this == &other) return *this;
  // Copying first means an exception while copying leaves this record untouched; the members are
  // then moved out of the temporary.
  User copy(other);
  id_ = std::move(copy.id_);
  excluded_ = copy.excluded_;
  loginName_ = std::move(copy.loginName_);
  password_ = std::move(copy.password_);
  firstName_ = std::move(copy.firstName_);
  lastName_ = std::move(copy.lastName_);
  email_ = std::move(copy.email_);
  enabled_ = copy.enabled_;
  groups_ = std::move(copy.groups_);
  roles_ = std::move(copy.roles_);
  defaultRole_ = std::move(copy.defaultRole_);
  return *this;
}

QN::UniString User::GetName() const {
  // With login "asmith", "Ann" and "Smith" give "Ann Smith", "Ann" alone gives "Ann", and two
  // empty names give "asmith".
  if (firstName_.IsEmpty() && lastName_.IsEmpty()) return loginName_;
  if (firstName_.IsEmpty()) return lastName_;
  if (lastName_.IsEmpty()) return firstName_;
  return firstName_ + QN::UniString(" ") + lastName_;
}

// The probe has an empty name, so a match relies on Group hashing and comparing by identifier
// alone.
bool User::IsInGroup(const QN::UniString& groupId) const { return groups_.Contains(Group(groupId, QN::UniString())); }

bool User::Equals(const User& other) const {
  // Comparing emptiness first ensures the roles are dereferenced only when both exist.
  bool sameDefault = defaultRole_.IsNull() == other.defaultRole_.IsNull() &&
                     (defaultRole_.IsNull() || defaultRole_->Equals(*other.defaultRole_));
  return id_ == other.id_ && excluded_ == other.excluded_ && loginName_ == other.loginName_ &&
         password_ == other.password_ && firstName_ == other.firstName_ && lastName_ == other.lastName_ &&
         email_ == other.email_ && enabled_ == other.enabled_ && SetsEqual(groups_, other.groups_) &&
         SetsEqual(roles_, other.roles_) && sameDefault;
}

}  // namespace Orvane::Server::Management::V1
