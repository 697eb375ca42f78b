/*
 * Runs the stored task from the destructor and catches what it throws, since an exception leaving
 * a destructor ends the process.
 */
#include "ManagementCore/RunAtScopeEnd.hpp"

#include <QN/Log.hpp>

namespace Orvane::Server::ManagementTool::Core {

RunAtScopeEnd::~RunAtScopeEnd() {
  if (task_.IsEmpty()) return;
  try {
    task_.Run();
  } catch (const QN::QNException& e) {
    QN::dbChannel.Print(e);
  } catch (...) {
    QN::dbChannel.Print(QN::UniString("RunAtScopeEnd: the end task failed."));
  }
}

}  // namespace Orvane::Server::ManagementTool::Core
