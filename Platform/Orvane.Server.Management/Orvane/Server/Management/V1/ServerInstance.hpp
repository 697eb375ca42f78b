#pragma once

#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V1 {

// A server instance: the set of the identifiers of the projects it serves. A project the default instance
// does not list is not offered by the server.
//
// Thread rules: one thread at a time (a value type).
class ServerInstance {
 public:
  const QN::HashSet<QN::UniString>& GetProjects() const { return projects_; }
  void SetProjects(const QN::HashSet<QN::UniString>& ids) { projects_ = ids; }
  // False when the identifier was listed already.
  bool AddProject(const QN::UniString& id) { return projects_.Add(id); }

 private:
  QN::HashSet<QN::UniString> projects_;
};

}  // namespace Orvane::Server::Management::V1
