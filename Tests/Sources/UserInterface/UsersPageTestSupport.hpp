#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <Orvane/Server/Management/V1/ProjectMember.hpp>
#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>
#include <ServerSim/Builder.hpp>
#include <ServerSim/Fault.hpp>
#include <ServerSim/UserStore.hpp>
#include <ServerSim/World.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "UserInterface/EditCustomRoleDialog.hpp"
#include "UserInterface/UsersPageMembers.hpp"

namespace OVCTest {

// srv1 of the given generation, with the roles Designer (Read and Write) and Viewer (Read) and the
// administrator anna, whose default role is Designer; the caller adds the rest of its world.
inline ServerSim::World::Builder& ServerWithRolesAndAnna(ServerSim::World::Builder& builder, uint32_t generation) {
  return builder.Server("srv1", 5678)
      .Version(generation, 0)
      .Module(generation, 5678)
      .Permission("P-READ", "Read")
      .Permission("P-WRITE", "Write")
      .PermissionSet("S-ALL", "All", {"P-READ", "P-WRITE"})
      .Role("Designer", {"P-READ", "P-WRITE"})
      .Role("Viewer", {"P-READ"})
      .User("anna", "pw")
      .UserId("U-ANNA")
      .FullName("Anna", "Berg")
      .Administrator()
      .DefaultRole("Designer");
}

using UsersPageMembers = Orvane::Server::ManagementTool::GUI::UsersPageMembers;
using ProjectMember = UsersPageMembers::ProjectMember;
using MemberSet = UsersPageMembers::MemberSet;

// The members of the project `projectId` of "srv1" as the settings dialog's owner hands them to a users page.
inline MemberSet MembersOf(ServerSim::World& world, const QN::UniString& projectId) {
  return world.Read([&](const ServerSim::State& state) {
    MemberSet members;
    for (const ServerSim::Module& module : state.FindServer("srv1")->modules) {
      const ServerSim::Project* project = module.FindProject(projectId);
      if (project == nullptr) continue;
      for (const ServerSim::ProjectMember& stored : project->members) {
        ProjectMember member(stored.memberId, stored.roleId);
        QN::HashSet<QN::UniString> granted;
        QN::HashSet<QN::UniString> revoked;
        for (const QN::UniString& id : stored.grantedPermissionIds) granted.Add(id);
        for (const QN::UniString& id : stored.revokedPermissionIds) revoked.Add(id);
        member.SetGrantedPermissions(granted);
        member.SetRevokedPermissions(revoked);
        members.Add(member);
      }
    }
    return members;
  });
}

// The id of the role named `name` on "srv1".
inline QN::UniString RoleId(ServerSim::World& world, const char* name) {
  return world.Read([&](const ServerSim::State& state) {
    for (const ServerSim::Role& role : state.FindServer("srv1")->users.roles) {
      if (role.name == name) return role.id;
    }
    return QN::UniString();
  });
}

// "name | role" per row of a users list, top to bottom.
inline std::vector<std::string> RowTexts(const VX::Testing::DialogDriver& page, short list) {
  std::vector<std::string> rows;
  for (const VX::Testing::DialogDriver::RowView& row : page.Rows(list)) {
    rows.push_back(row.texts[0].ToUtf8() + " | " + row.texts[1].ToUtf8());
  }
  return rows;
}

// The texts of a pop-up button's entries, "-" for a separator and a trailing "(off)" for a disabled entry.
inline std::vector<std::string> MenuTexts(const VX::Testing::DialogDriver& page, short popUp) {
  std::vector<std::string> texts;
  for (const VX::UserControlModel::Entry& entry : page.MenuItems(popUp)) {
    texts.push_back(entry.separator ? std::string("-") : entry.text.ToUtf8() + (entry.enabled ? "" : " (off)"));
  }
  return texts;
}

// The 1-based row showing `name` in its first column, 0 when none.
inline short RowOf(const VX::Testing::DialogDriver& page, short list, const char* name) {
  const std::vector<VX::Testing::DialogDriver::RowView> rows = page.Rows(list);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].texts[0].ToUtf8() == name) return static_cast<short>(i + 1);
  }
  return 0;
}

// The 1-based entry of a pop-up button whose text is `text`, 0 when none.
inline short EntryOf(const VX::Testing::DialogDriver& page, short popUp, const char* text) {
  const std::vector<VX::UserControlModel::Entry> entries = page.MenuItems(popUp);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].separator && entries[i].text.ToUtf8() == text) return static_cast<short>(i + 1);
  }
  return 0;
}

inline std::vector<std::string> Sorted(const QN::HashSet<QN::UniString>& ids) {
  std::vector<std::string> sorted;
  for (const QN::UniString& id : ids) sorted.push_back(id.ToUtf8());
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

// What may happen on "srv1" while the custom-role dialog of the user `login` is open, and whether the member
// stays: only the server's answer that nobody has the login drops it, a lookup that failed (the alert 32013
// answered Cancel) keeps it.
struct CustomRoleEditCase {
  const char* what;
  std::function<void(ServerSim::World&)> meanwhile;
  bool kept;
};
inline std::vector<CustomRoleEditCase> CustomRoleEditCases(const char* login) {
  const QN::UniString deleted(login);
  return {
      {"the user still exists", [](ServerSim::World&) {}, true},
      {"the user was deleted",
       [deleted](ServerSim::World& world) {
         world.Write([&](ServerSim::State& state) {
           std::erase_if(state.FindServer("srv1")->users.users,
                         [&](const ServerSim::User& user) { return user.login == deleted; });
         });
       },
       false},
      {"the lookup failed and was not retried",
       [](ServerSim::World& world) {
         world.Inject(ServerSim::Fault::On("srv1", "UserRepository.FindUserByLoginName")
                          .Fail(ServerSim::FailureKind::ConnectionLost));
         VX::Testing::ExpectAlert(32013, 2);
       },
       true},
  };
}

// Chooses "Custom" for the row `name` of a users page of class `Page`; `meanwhile` runs on `world` while the
// custom-role dialog is open, which is then cancelled.
template <typename Page>
void ChooseCustomRole(VX::Testing::DialogDriver& page, const char* name, ServerSim::World& world,
                      const std::function<void(ServerSim::World&)>& meanwhile) {
  using Orvane::Server::ManagementTool::GUI::EditCustomRoleDialog;
  page.SelectRow(Page::kUsersList, RowOf(page, Page::kUsersList, name));
  VX::Testing::OnDialog(EditCustomRoleDialog::kDialogId, [&](VX::Testing::DialogDriver& d) {
    meanwhile(world);
    d.Click(EditCustomRoleDialog::kCancelButton);
  });
  page.ChooseMenuItem(Page::kRolePopUp, EntryOf(page, Page::kRolePopUp, "Custom"));
}

inline const ProjectMember* Find(const MemberSet& members, const char* id) { return members.Find(ProjectMember(id)); }

}  // namespace OVCTest
