#pragma once

#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V2 {

// A member of a project as the project's managed object reports it.
struct ManagedProjectMember {
  QN::UniString loginName;
  QN::UniString userId;

  const QN::UniString& GetLoginName() const { return loginName; }
  const QN::UniString& GetUserId() const { return userId; }
  bool operator==(const ManagedProjectMember&) const = default;
};

}  // namespace Orvane::Server::Management::V2
