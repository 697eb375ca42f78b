#pragma once

#include <QN/Runnable.hpp>

namespace Orvane::Server::ManagementTool::GUI {

class PSUsersPage_14;

// Reads the users and roles of the current server's second-generation user repository on a thread of its own
// and hands them to the users page that started it (PSUsersPage_14::SetUsersAndRoles), unless its thread was
// cancelled meanwhile. Runs once; a failure ends the run without a hand-over, and the page stays empty.
//
// Thread rules: one thread at a time. Built on the user-interface thread and run on the collector's thread.
// REQUIRES: the page cancels and joins the collector's thread before it goes.
class PSUsersPageDataCollector : public QN::Runnable {
 public:
  explicit PSUsersPageDataCollector(PSUsersPage_14* page) : page_(page) {}

  void Run() override;

 private:
  PSUsersPage_14* page_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
