#pragma once

#include <cstdint>

#include <QN/HashTable.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>

#include "ProjectAccess/ExtendedProjectConnectionInfo.hpp"
#include "ProjectAccess/ProjectData.hpp"

namespace Orvane::Server::ManagementTool::GUI {
class OrvaneInfo;
}

namespace OVC {
class CachedProjectInfo;
}

namespace OVC::Inner {

// A counted reference to one row of the open dialog's project list. Rows are built from a cache descriptor
// (a project the user joined on this computer) or from a project discovery found; either takes the password
// the client settings remember for the row's user and host (the user's default password when none is
// remembered for the host). Sets of rows (ProjectRowSet) hold each project once: equality is the rows'
// (ExtendedProjectConnectionInfo::operator==), and the hash covers only the user and project names, which
// equal rows always share (their hosts may differ as aliases of one server).
//
// Thread rules: user-interface thread only. The references are counted without atomics.
class ProjectConnectionInfoRef : public QN::Ref<ExtendedProjectConnectionInfo, QN::Counter> {
 public:
  using OrvaneInfo = Orvane::Server::ManagementTool::GUI::OrvaneInfo;

  ProjectConnectionInfoRef() = default;
  // A row of the descriptor's project: joined, with the cache's marks, no date and no size.
  // REQUIRES: `descriptor` and `settings` are not null.
  ProjectConnectionInfoRef(const CachedProjectInfo* descriptor, OrvaneInfo* settings);
  // A row of a discovered project for `userName`, the dialog's user. REQUIRES: `settings` is not null.
  ProjectConnectionInfoRef(const ProjectData& project, OrvaneInfo* settings, const QN::UniString& userName);
  virtual ~ProjectConnectionInfoRef() = default;
  ProjectConnectionInfoRef(const ProjectConnectionInfoRef&) = default;
  ProjectConnectionInfoRef& operator=(const ProjectConnectionInfoRef&) = default;

  uint32_t GenerateHashValue() const;
  // The rows are the same project. REQUIRES: both refer to a row.
  bool operator==(const ProjectConnectionInfoRef& other) const { return **this == *other; }

  // The reference behind a list item's value: a heap-allocated one the list holds. A copy keeps the row alive
  // after the list drops it.
  static const ProjectConnectionInfoRef& OfItemValue(int64_t value) {
    return *reinterpret_cast<const ProjectConnectionInfoRef*>(value);
  }
  // The row behind a list item's value.
  static const ExtendedProjectConnectionInfo& FromItemValue(int64_t value) { return *OfItemValue(value); }

  // The password of a row: the one remembered for the user on that host, else the user's default one.
  static QN::UniString RowPassword(const OrvaneInfo& settings, const QN::UniString& userName,
                                   const QN::UniString& host);

 private:
  // The server's id and name as the connection cache knows the row's host.
  void SetServerOfHost();
};

using ProjectRowSet = QN::HashSet<ProjectConnectionInfoRef>;

}  // namespace OVC::Inner
