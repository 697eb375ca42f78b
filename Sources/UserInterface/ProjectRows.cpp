/*
 * Gathers the project rows of one user from two sources: the cached information of registered
 * projects, and a table of discovered projects. Both paths obey the same server pop-up: they give
 * no rows while neither all servers nor a specific one is chosen, and otherwise take the chosen
 * server into account.
 */
#include "UserInterface/ProjectRows.hpp"

#include <OVCB/ConnectionValidator.hpp>

#include "RegisteredProject.hpp"
#include "RegisteredProjects.hpp"
#include "ServerAccess/ServerPopupManager.hpp"

namespace OVC::Inner {

namespace {

bool HasServerChoice(const Orvane::Server::ManagementTool::GUI::ServerPopupManager& popup) {
  return popup.IsAllServersSelected() || popup.IsSpecificServerSelected();
}

}  // namespace

ProjectRowSet CollectCachedProjectRows(Orvane::Server::ManagementTool::GUI::OrvaneInfo* settings,
                                       const QN::UniString& userName,
                                       const Orvane::Server::ManagementTool::GUI::ServerPopupManager& popup) {
  ProjectRowSet rows;
  if (!HasServerChoice(popup)) return rows;
  // User and server are handed to the iterator, so the loop tests neither; with all servers chosen
  // it gets an empty server name.
  const QN::UniString server = popup.IsAllServersSelected() ? QN::UniString() : popup.GetSelectedHostName();
  for (RegisteredProjects::ProjectIterator it(userName, server); it != nullptr; ++it) {
    rows.Add(ProjectConnectionInfoRef(it->GetCachedProjectInfo(), settings));
  }
  return rows;
}

ProjectRowSet CollectDiscoveredProjectRows(const QN::HashTable<QN::UniString, ProjectData>* table,
                                           Orvane::Server::ManagementTool::GUI::OrvaneInfo* settings,
                                           const QN::UniString& userName,
                                           const Orvane::Server::ManagementTool::GUI::ServerPopupManager& popup) {
  ProjectRowSet rows;
  // Returns before the table is touched, so `table` must be non-null only when a server choice
  // exists.
  if (!HasServerChoice(popup)) return rows;
  const bool specific = popup.IsSpecificServerSelected();
  const QN::UniString selected = popup.GetSelectedHostName();
  const OVCB::ConnectionValidator& validator = OVCB::ConnectionValidator::GetInstance();
  for (const auto& [key, project] : *table) {
    if (project.userName != userName) continue;
    // Hosts are compared by the validator, not as plain text, and only for a specific server; with
    // all servers chosen every host passes.
    if (specific && !validator.CheckAddressesEqual(project.serverHost, selected, true)) continue;
    rows.Add(ProjectConnectionInfoRef(project, settings, userName));
  }
  return rows;
}

}  // namespace OVC::Inner
