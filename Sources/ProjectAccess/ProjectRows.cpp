/*
 * Turns known projects into the rows of a project list and supplies the icon and texts shown for a
 * row. One collector walks the registered projects, the other filters a table of discovered ones;
 * both return an empty set until the popup has a server choice. The remaining functions derive
 * their result from their arguments and string resources alone, so the caller decides whether a
 * row counts as offline.
 */
#include "ProjectAccess/ProjectRows.hpp"

#include <IO/Socket/InternetAddress.hpp>
#include <OVCB/ConnectionValidator.hpp>
#include <QN/Values.hpp>

#include "Base/UIUtilities.hpp"
#include "ProjectAccess/RegisteredProject.hpp"
#include "ProjectAccess/RegisteredProjects.hpp"
#include "ServerAccess/ServerPopupManager.hpp"

namespace OVC::Inner {

namespace {

constexpr int16_t kTexts = 31022;
constexpr int16_t kOffline = 8, kJoined = 9, kDetached = 10, kDeleted = 11, kTraveling = 12, kChanges = 13;
constexpr VX::ResourceId kNotJoinedIcon = 31021;

bool HasServerChoice(const Orvane::Server::ManagementTool::GUI::ServerPopupManager& popup) {
  return popup.IsAllServersSelected() || popup.IsSpecificServerSelected();
}

}  // namespace

ProjectRowSet CollectCachedProjectRows(Orvane::Server::ManagementTool::GUI::OrvaneInfo* settings,
                                       const QN::UniString& userName,
                                       const Orvane::Server::ManagementTool::GUI::ServerPopupManager& popup) {
  ProjectRowSet rows;
  if (!HasServerChoice(popup)) return rows;
  const QN::UniString server = popup.IsAllServersSelected() ? QN::UniString() : popup.GetSelectedHostName();
  for (RegisteredProjects::ProjectIterator it(userName, server); it != nullptr; ++it) {
    rows.Add(ProjectConnectionInfoRef(it->GetCachedProjectInfo(), settings));
  }
  return rows;
}

// `table` must not be null. Anonymous listings carry an empty user name, so the exact comparison
// admits them only when `userName` is empty too.
ProjectRowSet CollectDiscoveredProjectRows(const QN::HashTable<QN::UniString, ProjectData>* table,
                                           Orvane::Server::ManagementTool::GUI::OrvaneInfo* settings,
                                           const QN::UniString& userName,
                                           const Orvane::Server::ManagementTool::GUI::ServerPopupManager& popup) {
  ProjectRowSet rows;
  if (!HasServerChoice(popup)) return rows;
  const bool specific = popup.IsSpecificServerSelected();
  const QN::UniString selected = popup.GetSelectedHostName();
  const OVCB::ConnectionValidator& validator = OVCB::ConnectionValidator::GetInstance();
  for (const auto& [key, project] : *table) {
    if (project.userName != userName) continue;
    if (specific && !validator.CheckAddressesEqual(project.serverHost, selected, /*lookUp=*/true)) continue;
    rows.Add(ProjectConnectionInfoRef(project, settings, userName));
  }
  return rows;
}

// Each base id is followed by its variant for unsent changes: joined, offline and changed gives
// 31202 + 1 = 31203. Without an extracted travel pack, `detached` counts only if a pack was
// created; with one, it outranks both the offline state and the changes.
VX::ResourceId StatusIconOf(const ExtendedProjectConnectionInfo& row, bool offline) {
  const int changes = row.hasChanges ? 1 : 0;
  if (!row.joined) return kNotJoinedIcon;
  if (!row.extractedFromTravelPack) {
    if (row.travelPackCreated) return row.detached ? 31205 : 31204;
    return (offline ? 31202 : 31200) + changes;
  }
  if (row.detached) return 31205;
  return (offline ? 31206 : 31208) + changes;
}

QN::UniString StatusTextOf(const ExtendedProjectConnectionInfo& row) {
  QN::UniString text;
  auto add = [&text](bool present, int16_t index) {
    if (!present) return;
    if (!text.IsEmpty()) text += ", ";
    text += GetLibResIndString(kTexts, index);
  };
  add(row.joined, kJoined);
  add(row.deletedFromServer, kDeleted);
  // Deletion hides the detached text, so the two never appear together.
  add(!row.deletedFromServer && row.detached, kDetached);
  add(row.travelPackCreated, kTraveling);
  add(row.hasChanges, kChanges);
  return text;
}

// Division drops the remainder: 1536 gives "1 KB" and 1048575 gives "1023 KB". Zero gives an empty
// text.
QN::UniString SizeTextOf(uint64_t size) {
  if (size == 0) return QN::UniString();
  const char* unit = " B";
  if (size >= 1048576) {
    size /= 1048576;
    unit = " MB";
  } else if (size >= 1024) {
    size /= 1024;
    unit = " KB";
  }
  QN::UniString text = QN::valuetostr(static_cast<int64_t>(size));
  text += unit;
  return text;
}

QN::UniString ServerTextOf(const ExtendedProjectConnectionInfo& row, bool offline) {
  QN::UniString text = row.knownServerName;
  if (text.IsEmpty()) {
    text = row.serverName;
    const size_t dot = text.FindFirst(u'.');
    if (!IO::Socket::InternetAddress::ParseHostAddress(text) && dot != QN::UniString::npos) {
      text = text.GetSubstring(0, dot);
    }
  }
  // Appended after the shortening, so the cut cannot remove it. No separator is added here.
  if (offline) text += GetLibResIndString(kTexts, kOffline);
  return text;
}

}  // namespace OVC::Inner
