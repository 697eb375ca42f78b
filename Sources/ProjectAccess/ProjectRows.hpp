#pragma once

#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>
#include <VX/Resources.hpp>

#include "ProjectAccess/ProjectConnectionInfoRef.hpp"
#include "ProjectAccess/ProjectData.hpp"

namespace Orvane::Server::ManagementTool::GUI {
class OrvaneInfo;
class ServerPopupManager;
}  // namespace Orvane::Server::ManagementTool::GUI

// The open dialog's rows of one source. Each collector gives nothing unless the server pop-up has its
// all-servers item or a specific server selected; with a specific server, only that server's rows (matched
// by address through the connection cache, so an alias of the server counts).
//
// Thread rules: user-interface thread only.

namespace OVC::Inner {

// The rows of the projects `userName` joined on this computer, from the project register's caches.
// REQUIRES: `settings` is not null.
ProjectRowSet CollectCachedProjectRows(Orvane::Server::ManagementTool::GUI::OrvaneInfo* settings,
                                       const QN::UniString& userName,
                                       const Orvane::Server::ManagementTool::GUI::ServerPopupManager& popup);

// The rows of one discovery table for `userName`: only the table's entries of exactly that user, so an
// anonymous listing never becomes a row. REQUIRES: `table` and `settings` are not null.
ProjectRowSet CollectDiscoveredProjectRows(const QN::HashTable<QN::UniString, ProjectData>* table,
                                           Orvane::Server::ManagementTool::GUI::OrvaneInfo* settings,
                                           const QN::UniString& userName,
                                           const Orvane::Server::ManagementTool::GUI::ServerPopupManager& popup);

// How a row shows in the list: the status icon of column 2 (whether joined, offline, from or locked into a
// travel pack, detached, with changes), the status text of column 5, the size text of column 7 ("" for 0,
// then whole B, KB or MB) and the server text of column 3 (the server's name, else the host's first label
// or the whole IPv4 address, marked when offline).
VX::ResourceId StatusIconOf(const ExtendedProjectConnectionInfo& row, bool offline);
QN::UniString StatusTextOf(const ExtendedProjectConnectionInfo& row);
QN::UniString SizeTextOf(uint64_t size);
QN::UniString ServerTextOf(const ExtendedProjectConnectionInfo& row, bool offline);

}  // namespace OVC::Inner
