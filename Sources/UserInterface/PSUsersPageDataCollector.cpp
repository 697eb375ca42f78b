/*
 * Reads the users and roles through one repository and hands both to the page in a single call, so
 * that the page gets either both or nothing.
 */
#include "UserInterface/PSUsersPageDataCollector.hpp"

#include <QN/Exceptions.hpp>
#include <QN/ScopeExit.hpp>
#include <QN/Thread.hpp>

#include "Messaging/UserUtils.hpp"
#include "UserInterface/PSUsersPage_14.hpp"

namespace Orvane::Server::ManagementTool::GUI {

void PSUsersPageDataCollector::Run() {
  try {
    PSUsersPage_14::Users users;
    PSUsersPage_14::Roles roles;
    {
      QN::CountedPtr<Orvane::Server::Management::V2::UserRepository> repository = UserUtils::Instance().GetUserRepo();
      // Closes the repository when the block ends, also when a read throws, and before the
      // hand-over.
      QN::ScopeExit close([&repository] {
        try {
          repository->Close();
        } catch (const QN::QNException&) {
          // What was read stays good.
        }
      });
      repository->GetUsers(users);
      repository->GetRoles(roles);
    }
    // A cancel that comes after this test is harmless, as the page joins this thread before it
    // goes.
    if (QN::Thread::GetCurrent().IsCanceled()) return;
    page_->SetUsersAndRoles(std::move(users), std::move(roles));
  } catch (const QN::QNException&) {
    // The page offers no way to load again; it stays empty.
  }
}

}  // namespace Orvane::Server::ManagementTool::GUI
