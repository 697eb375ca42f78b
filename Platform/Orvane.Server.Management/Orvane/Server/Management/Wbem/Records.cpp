/*
 * Converts users, roles, groups, permission sets and projects between the simulated state and the
 * management records, in both directions. Towards records, identifiers are looked up in the user
 * store and replaced by nested objects; towards the state, nested objects shrink back to their
 * identifiers. The second-generation overloads for projects and for FromUser call the
 * first-generation ones and add only their extra fields. The functions keep no state of their own,
 * and those that take a store read it without changing it.
 */
#include <Orvane/Server/Management/Wbem/Records.hpp>

namespace Orvane::Server::Management::Wbem {

namespace {

template <typename T>
std::vector<QN::UniString> IdsOf(const QN::HashSet<T>& items) {
  // The identifiers come out in the set's iteration order, so callers can't rely on a particular
  // order.
  std::vector<QN::UniString> ids;
  for (const T& item : items) ids.push_back(item.GetId());
  return ids;
}

QN::HashSet<QN::UniString> ToSet(const std::vector<QN::UniString>& ids) {
  QN::HashSet<QN::UniString> set;
  for (const QN::UniString& id : ids) set.Add(id);
  return set;
}

std::vector<QN::UniString> ToVector(const QN::HashSet<QN::UniString>& set) {
  return std::vector<QN::UniString>(set.begin(), set.end());
}

// Photos made from a chosen picture are stored with the type text "JPEG", which peers write; readers of the
// record know photos by their MIME type.
QN::UniString PhotoTypeOf(const ServerSim::Photo& photo) {
  return photo.mimeType == QN::UniString("JPEG") ? QN::UniString("image/jpeg") : photo.mimeType;
}

}  // namespace

QN::HashSet<V1::Permission> ToPermissions(const ServerSim::UserStore& store, const std::vector<QN::UniString>& ids) {
  QN::HashSet<V1::Permission> permissions;
  // An identifier that the store doesn't know is dropped without an error: for "a" and "b" with
  // only "a" in the store, the result holds one permission.
  for (const QN::UniString& id : ids) {
    for (const ServerSim::Permission& p : store.permissions) {
      if (p.id == id) permissions.Add(V1::Permission(p.id, p.name));
    }
  }
  return permissions;
}

V1::Role ToRole(const ServerSim::UserStore& store, const ServerSim::Role& role) {
  V1::Role record(role.id, role.name);
  record.SetExcluded(role.excluded);
  record.SetPermissions(ToPermissions(store, role.permissionIds));
  return record;
}

V1::Group ToGroup(const ServerSim::UserStore& store, const ServerSim::Group& group) {
  V1::Group record(group.id, group.name);
  QN::HashSet<V1::Role> roles;
  // Each role is expanded through ToRole, so the group carries its roles' permissions as well.
  // Unknown role identifiers are skipped.
  for (const QN::UniString& id : group.roleIds) {
    for (const ServerSim::Role& r : store.roles) {
      if (r.id == id) roles.Add(ToRole(store, r));
    }
  }
  record.SetRoles(roles);
  return record;
}

V1::PermissionSet ToPermissionSet(const ServerSim::UserStore& store, const ServerSim::PermissionSet& set) {
  V1::PermissionSet record;
  record.SetId(set.id);
  record.SetName(set.name);
  record.SetPermissions(ToPermissions(store, set.permissionIds));
  return record;
}

V2::User ToUser(const ServerSim::UserStore& store, const ServerSim::User& user) {
  V2::User record;
  record.SetId(user.id);
  record.SetExcluded(user.excluded);
  record.SetLoginName(user.login);
  record.SetFirstName(user.firstName);
  record.SetLastName(user.lastName);
  record.SetEmail(user.email);
  record.SetEnabled(user.enabled);
  QN::HashSet<V1::Group> groups;
  for (const ServerSim::Group& g : store.groups) {
    for (const QN::UniString& id : user.groupIds) {
      if (g.id == id) groups.Add(ToGroup(store, g));
    }
  }
  record.SetGroups(groups);
  QN::HashSet<V1::Role> roles;
  for (const ServerSim::Role& r : store.roles) {
    for (const QN::UniString& id : user.roleIds) {
      if (r.id == id) roles.Add(ToRole(store, r));
    }
    // The default role is matched apart from roleIds, so it is set even when the user doesn't hold
    // it as an ordinary role. An empty identifier means no default role, and one missing from the
    // store leaves the record's default role unset.
    if (!user.defaultRoleId.IsEmpty() && r.id == user.defaultRoleId) {
      record.SetDefaultRole(QN::MakeRef<V1::Role>(ToRole(store, r)));
    }
  }
  record.SetRoles(roles);
  record.SetColor(user.color);
  // Without bytes the record gets no photo, whatever the stored MIME type says.
  if (!user.photo.bytes.empty()) record.SetPhoto(QN::MakeRef<Photo>(PhotoTypeOf(user.photo), user.photo.bytes));
  for (const auto& [name, value] : user.customProperties) record.SetCustomProperty(name, value);
  return record;
}

ServerSim::Role FromRole(const V1::Role& role) {
  // The braces fill the state's fields by position, so the values must follow the order in which
  // ServerSim::Role declares them. Only the permissions' identifiers are kept; names changed in
  // the nested objects are lost.
  return ServerSim::Role{role.GetId(), role.GetName(), role.IsExcluded(), IdsOf(role.GetPermissions())};
}

ServerSim::Group FromGroup(const V1::Group& group) {
  return ServerSim::Group{group.GetId(), group.GetName(), IdsOf(group.GetRoles())};
}

ServerSim::PermissionSet FromPermissionSet(const V1::PermissionSet& set) {
  return ServerSim::PermissionSet{set.GetId(), set.GetName(), IdsOf(set.GetPermissions())};
}

ServerSim::User FromUser(const V1::User& user, const ServerSim::User* previous) {
  // Starting from a copy lets the fields that are not assigned below, such as color, photo and
  // custom properties, survive an update through a first-generation record.
  ServerSim::User state = previous != nullptr ? *previous : ServerSim::User{};
  state.id = user.GetId();
  state.excluded = user.IsExcluded();
  state.login = user.GetLoginName();
  // ToUser leaves the password out, so a user that is read, changed and written back arrives with
  // an empty one; without this test the update would erase the stored password.
  if (!user.GetPassword().IsEmpty() || previous == nullptr) state.password = user.GetPassword();
  state.firstName = user.GetFirstName();
  state.lastName = user.GetLastName();
  state.email = user.GetEmail();
  state.enabled = user.IsEnabled();
  state.groupIds = IdsOf(user.GetGroups());
  state.roleIds = IdsOf(user.GetRoles());
  // A missing default role is stored as the empty identifier, which ToUser reads as none.
  state.defaultRoleId = user.GetDefaultRole().IsNull() ? QN::UniString() : user.GetDefaultRole()->GetId();
  return state;
}

ServerSim::User FromUser(const V2::User& user, const ServerSim::User* previous) {
  // The cast picks the first-generation overload; without it this function would call itself
  // without end.
  ServerSim::User state = FromUser(static_cast<const V1::User&>(user), previous);
  state.color = user.GetColor();
  // Unlike an empty password, a null photo clears the stored one.
  state.photo = user.GetPhoto().IsNull() ? ServerSim::Photo{}
                                         : ServerSim::Photo{user.GetPhoto()->GetType(), user.GetPhoto()->GetData()};
  // Cleared first, because the state may be a copy of the previous user and properties removed
  // from the record would otherwise stay.
  state.customProperties.clear();
  for (const auto& [name, value] : user.GetCustomProperties()) state.customProperties[name] = value;
  return state;
}

void ToProject(const ServerSim::Project& project, V1::Project& record) {
  record.SetId(project.id);
  record.SetName(project.name);
  record.SetDescription(project.description);
  // Project passwords do go out to the record, unlike user passwords, and FromProject takes them
  // back as they are, even when empty.
  record.SetPassword(project.password);
  record.SetStatus(project.status);
  record.SetMaxBackupCounter(project.maxBackupCounter);
  record.SetProjectCategory(project.category);
  record.SetProjectLocation(project.location);
  record.SetCreator(project.creator);
  record.SetCreationTime(project.creationTime);
  QN::HashSet<V1::ProjectMember> members;
  for (const ServerSim::ProjectMember& m : project.members) {
    V1::ProjectMember member(m.memberId, m.roleId);
    member.SetGrantedPermissions(ToSet(m.grantedPermissionIds));
    member.SetRevokedPermissions(ToSet(m.revokedPermissionIds));
    members.Add(member);
  }
  record.SetMembers(members);
  QN::HashSet<V1::ProjectBackupSchedule> schedules;
  for (const ServerSim::BackupSchedule& s : project.backupSchedules) {
    V1::ProjectBackupSchedule schedule;
    schedule.SetId(s.id);
    schedule.SetStartTime(s.startTime);
    schedule.SetRepeatInterval(s.repeatInterval);
    schedules.Add(schedule);
  }
  record.SetBackupSchedules(schedules);
}

void ToProject(const ServerSim::Project& project, V2::Project& record) {
  // The cast selects the first-generation overload, which fills the shared fields of the same
  // record.
  ToProject(project, static_cast<V1::Project&>(record));
  record.SetProjectVersion(project.projectVersion);
}

ServerSim::Project FromProject(const V1::Project& record, const ServerSim::Project* previous) {
  // The creator and creation time are not read from the record: an existing project keeps its own,
  // and a new one keeps the defaults for the caller to fill.
  ServerSim::Project project = previous != nullptr ? *previous : ServerSim::Project{};
  project.id = record.GetId();
  project.name = record.GetName();
  project.description = record.GetDescription();
  project.password = record.GetPassword();
  project.status = record.GetStatus();
  project.maxBackupCounter = record.GetMaxBackupCounter();
  project.category = record.GetProjectCategory();
  project.location = record.GetProjectLocation();
  // The record's list replaces the old one, so a member left out of the record is removed from the
  // project.
  project.members.clear();
  for (const V1::ProjectMember& m : record.GetMembers()) {
    project.members.push_back(ServerSim::ProjectMember{
        m.GetMemberId(), m.GetRoleId(), ToVector(m.GetGrantedPermissions()), ToVector(m.GetRevokedPermissions())});
  }
  project.backupSchedules.clear();
  for (const V1::ProjectBackupSchedule& s : record.GetBackupSchedules()) {
    project.backupSchedules.push_back(ServerSim::BackupSchedule{s.GetId(), s.GetStartTime(), s.GetRepeatInterval()});
  }
  return project;
}

ServerSim::Project FromProject(const V2::Project& record, const ServerSim::Project* previous) {
  ServerSim::Project project = FromProject(static_cast<const V1::Project&>(record), previous);
  project.projectVersion = record.GetProjectVersion();
  return project;
}

}  // namespace Orvane::Server::Management::Wbem
