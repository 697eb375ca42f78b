#include "ServerAccess/AdministratorLogin.hpp"

#include <utility>

namespace Orvane::Server::ManagementTool::GUI {

namespace {

AdministratorLoginScript& Script() {
  static AdministratorLoginScript script;
  return script;
}

}  // namespace

bool AuthenticateAdministratorWithDialog(const QN::UniString& host, uint16_t port, int32_t dialogType, QN::UniString*,
                                         QN::UniString*) {
  return Script() && Script()(host, port, dialogType);
}

void SetAdministratorLoginScriptForTesting(AdministratorLoginScript script) { Script() = std::move(script); }

}  // namespace Orvane::Server::ManagementTool::GUI
