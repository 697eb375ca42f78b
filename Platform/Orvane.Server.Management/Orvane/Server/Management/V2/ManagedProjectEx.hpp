#pragma once

#include <Orvane/Server/Management/V1/ManagedProject.hpp>
#include <Orvane/Server/Management/V2/ManagedProjectMember.hpp>
#include <QN/Array.hpp>
#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V2 {

// A project of the second generation as a managed object: also its members and their forced logout.
class ManagedProjectEx : public V1::ManagedProject {
 public:
  // Appends the users the project's members stand for; returns whether there were any.
  virtual bool GetMembers(QN::PagedArray<ManagedProjectMember, 8>& members) = 0;
  // Ends the sessions on this project of every user whose login is in the set.
  virtual void LogoutMembers(const QN::HashSet<QN::UniString>& logins) = 0;
};

}  // namespace Orvane::Server::Management::V2
