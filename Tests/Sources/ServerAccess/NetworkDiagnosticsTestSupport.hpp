#pragma once

#include <string>
#include <vector>

#include <VX/Testing/DialogDriver.hpp>

#include "ServerAccess/NetworkDiagnosticDialog.hpp"
#include "ServerAccess/NetworkErrorDialog.hpp"

// What the network diagnostic tests share: the dialogs, and the result list read as text.
namespace NetworkDiagnosticsTestSupport {

using Diagnostic = Orvane::Server::ManagementTool::GUI::NetworkDiagnosticDialog;
using ErrorDetails = Orvane::Server::ManagementTool::GUI::NetworkErrorDialog;

using Rows = std::vector<std::string>;

// Each row of the result list as "name | status text | status icon".
inline Rows RowsOf(const VX::Testing::DialogDriver& d) {
  Rows rows;
  for (const VX::Testing::DialogDriver::RowView& row : d.Rows(Diagnostic::kResultList))
    rows.push_back(row.texts[1].ToUtf8() + " | " + row.texts[3].ToUtf8() + " | " +
                   std::to_string(row.icons[2].GetResourceId()));
  return rows;
}

}  // namespace NetworkDiagnosticsTestSupport
