/*
 * Keeps a server's cached projects and chart series in two arrays, looks entries up by linear
 * search and stores both in a versioned binary form. A refresh asks the server for its modules,
 * then the modules for their projects, and merges the answers into the cache by project id.
 * Members are loaded separately, one project at a time, through the shared UserUtils. Both kinds
 * of server work look at the thread's interruption between records, so a caller must expect them
 * to end early.
 */
#include "Monitoring/PerformanceData.hpp"

#include <OVCB/OrvaneClient.hpp>
#include <Orvane/Protocol/ProjectInfo.hpp>
#include <Orvane/Protocol/ServerConfigurationInfo.hpp>
#include <QN/Exceptions.hpp>
#include <QN/HashTable.hpp>
#include <QN/IChannelX.hpp>
#include <QN/OChannelX.hpp>
#include <QN/Thread.hpp>

#include "Messaging/UserUtils.hpp"

namespace {

using Orvane::Protocol::ServerModuleInfo;
using ProjectList = QN::PagedArray<Orvane::Protocol::ProjectInfo, 8>;

// A module of the server as the project cache records it.
struct Module {
  int16_t version = 0;
  uint16_t modelPort = 0;
  uint16_t managementPort = 0;
};

bool Interrupted() { return QN::Thread::GetCurrent().IsInterrupted(); }

// A server of kind 1 counts as a single module, with its major product version as module version
// and its own two ports. For other kinds the module list is taken over in its order.
QN::Array<Module> ModulesOf(const Orvane::Protocol::ServerConfigurationInfo& info) {
  QN::Array<Module> modules;
  if (info.GetServerKind() == 1) {
    modules.Push({static_cast<int16_t>(info.GetProductVersion().major), info.GetPorts()[ServerModuleInfo::ModelPort],
                  info.GetPorts()[ServerModuleInfo::ManagementPort]});
    return modules;
  }
  for (const ServerModuleInfo& module : info.GetModules()) {
    modules.Push({static_cast<int16_t>(module.GetModuleVersion()), module.GetModelPort(), module.GetManagementPort()});
  }
  return modules;
}

// The modules of the server, following a server that names another port for its configuration.
QN::Array<Module> ReadModules(OVCB::OrvaneClient& client, const QN::UniString& host, const QN::UniString& user,
                              const QN::UniString& password) {
  Orvane::Protocol::ServerConfigurationInfo info;
  client.GetServerConfiguration(info);
  // Kind 3 sends the caller to another port: the answer of the server there, asked with the user's
  // login, replaces the first one in `info`.
  if (info.GetServerKind() == 3) {
    uint16_t port = info.GetRedirectPort();
    const QN::UniString redirected = OVCB::OrvaneClient::GetValidatedHost(host, port, /*flag1=*/false, /*flag2=*/false);
    OVCB::OrvaneClient(redirected, port, user, password, /*option=*/true).GetServerConfiguration(info);
    // Set whatever the second server answered, so that ModulesOf takes the module list and not the
    // branch for kind 1. No more than one redirect is followed.
    info.SetServerKind(2);
  }
  return ModulesOf(info);
}

// The projects the module lists: a first-generation module to its logged-in user's members, a later one to
// anybody.
ProjectList ReadProjects(const QN::UniString& host, const Module& module, const QN::UniString& user,
                         const QN::UniString& password) {
  ProjectList projects;
  // Version 13 takes this branch and needs the login; version 14 takes the other, which connects
  // without user and password.
  if (module.version < 14) {
    OVCB::OrvaneClient(host, module.modelPort, user, password, /*option=*/true)
        .GetProjects(projects, /*membersOnly=*/true);
  } else {
    OVCB::OrvaneClient(host, module.modelPort, /*option=*/true).GetProjects(projects, /*membersOnly=*/false);
  }
  return projects;
}

}  // namespace

// Answers QN::MaxUIndex when no project has the id. An index found here holds only until the array
// is rebuilt or replaced.
size_t PerformanceData::FindProject(const QN::UniString& id) const {
  return projects_.FindFirstIf([&](const ProjectCache& project) { return project.GetId() == id; });
}

size_t PerformanceData::FindChartLine(EventLogObserver::ChartType type) const {
  return lines_.FindFirstIf([&](const ChartDataLine& line) { return line.GetType() == type; });
}

bool PerformanceData::HasProject(const QN::UniString& id) const { return FindProject(id) != QN::MaxUIndex; }

ProjectCache PerformanceData::GetProject(const QN::UniString& id) const {
  const size_t index = FindProject(id);
  return index == QN::MaxUIndex ? ProjectCache() : projects_[index];
}

void PerformanceData::UpdateProject(ProjectCache project) {
  const size_t index = FindProject(project.GetId());
  if (index != QN::MaxUIndex) projects_[index] = std::move(project);
}

bool PerformanceData::HasChartLine(EventLogObserver::ChartType type) const {
  return FindChartLine(type) != QN::MaxUIndex;
}

bool PerformanceData::GetChartLine(EventLogObserver::ChartType type, ChartDataLine& line) const {
  const size_t index = FindChartLine(type);
  if (index == QN::MaxUIndex) return false;
  line = lines_[index];
  return true;
}

void PerformanceData::AddChartLine(ChartDataLine line) { lines_.Push(std::move(line)); }

void PerformanceData::SetChartLine(ChartDataLine line) {
  const size_t index = FindChartLine(line.GetType());
  if (index == QN::MaxUIndex) {
    lines_.Push(std::move(line));
  } else {
    lines_[index] = std::move(line);
  }
}

void PerformanceData::Write(QN::OBinaryChannel& channel) const {
  QN::OChannelX out(channel);
  // Order and widths must match Read. A change of the form needs another kVersion, since Read
  // refuses a stored version that differs from it.
  out.Write(kVersion);
  out.Write(static_cast<uint32_t>(projects_.GetSize()));
  for (const ProjectCache& project : projects_) project.Write(out);
  out.Write(static_cast<uint32_t>(lines_.GetSize()));
  for (const ChartDataLine& line : lines_) line.Write(out);
}

void PerformanceData::Read(QN::IBinaryChannel& channel) {
  QN::IChannelX in(channel);
  projects_.Clear();
  if (in.ReadInt() != kVersion) QN_THROW(QN::GeneralException, "Invalid cache version.");
  const uint32_t projectCount = in.ReadUInt();
  for (uint32_t i = 0; i < projectCount; ++i) {
    // Read into a local first, so that a record cut short never enters the array half filled.
    ProjectCache project;
    project.Read(in);
    projects_.Push(std::move(project));
  }
  const uint32_t lineCount = in.ReadUInt();
  for (uint32_t i = 0; i < lineCount; ++i) {
    ChartDataLine line;
    line.Read(in);
    lines_.Push(std::move(line));
  }
}

bool PerformanceData::UpdateProjectCache(const QN::UniString& host, int16_t port, const QN::UniString& user,
                                         const QN::UniString& password) {
  const QN::UniString validated = OVCB::OrvaneClient::GetValidatedHost(host, port, /*flag1=*/false, /*flag2=*/false);
  // The cast gives back a port above 32767 that arrived as a negative number: -15536 becomes
  // 50000.
  OVCB::OrvaneClient client(validated, static_cast<uint16_t>(port), /*option=*/true);
  if (Interrupted()) return false;
  bool added = false;
  QN::HashSet<QN::UniString> listed;
  for (const Module& module : ReadModules(client, validated, user, password)) {
    for (const Orvane::Protocol::ProjectInfo& record : ReadProjects(validated, module, user, password)) {
      // Answers false even when projects were already added. Leaving here also skips the removal
      // below, which needs the complete set of listed ids: with a partial one it would drop
      // projects of the modules not asked yet.
      if (Interrupted()) return false;
      listed.Add(record.id);
      const size_t index = FindProject(record.id);
      if (index != QN::MaxUIndex) {
        // Name and members stay as cached.
        projects_[index].SetFlag(record.flag);
        projects_[index].SetModuleInfo(module.version, module.modelPort, module.managementPort);
      } else {
        // A project that two modules list is pushed once: the second listing finds this entry and
        // overwrites its flag and module.
        projects_.Push(
            ProjectCache(record.name, record.id, record.flag, module.version, module.modelPort, module.managementPort));
        added = true;
      }
    }
  }
  // Keeps the old order: a cache of A, B, C and a server listing A, C, D end as A, C, D, as D was
  // appended above. The entries left in projects_ are moved from until the assignment below, so
  // nothing may return in between.
  Projects kept;
  for (ProjectCache& project : projects_) {
    if (listed.Contains(project.GetId())) kept.Push(std::move(project));
  }
  projects_ = std::move(kept);
  return added;
}

void PerformanceData::UpdateProjectMembers(ProjectCache& project) {
  const UserUtils::MemberList members = UserUtils::Instance().GetMemberList(
      project.GetId(), static_cast<int16_t>(project.GetModelPort()), static_cast<int16_t>(project.GetManagementPort()));
  const QN::CountedPtr<Orvane::Server::Management::V2::UserRepository> repository = UserUtils::Instance().GetUserRepo();
  if (repository.IsNull()) QN_THROW(QN::NullReferenceException, "Null reference.");
  QN::PagedArray<Orvane::Server::Management::V2::User, 8> users;
  repository->GetUsers(users);
  // The first user record of each login names it; one without a first or last name leaves the login, which
  // shows better than a lone blank.
  QN::HashTable<QN::UniString, QN::UniString> displayNames;
  for (const auto& user : users) {
    if (displayNames.ContainsKey(user.GetLoginName())) continue;
    const bool named = !user.GetFirstName().IsEmpty() || !user.GetLastName().IsEmpty();
    // The login stands in only when both names are empty; one of them is enough for a name.
    displayNames.Put(user.GetLoginName(), named ? user.GetFirstName() + " " + user.GetLastName() : user.GetLoginName());
  }
  ProjectCache::Members list;
  for (const auto& member : members) {
    if (Interrupted()) return;
    // Preset to the login, for a member that has no user record.
    QN::UniString displayName = member.GetLoginName();
    displayNames.Get(member.GetLoginName(), &displayName);
    list.Push(UserCache(member.GetLoginName(), displayName));
  }
  project.SetMembers(std::move(list));
}
