#pragma once

#include <string>
#include <vector>

#include <VX/Testing/DialogDriver.hpp>

// What the network diagnostic tests share: the dialogs' ids and items, and the result list read as text.
namespace NetworkDiagnosticsTestSupport {

constexpr VX::ResourceId kDiagnosticDialog = 32500;
constexpr VX::ResourceId kErrorDialog = 32600;
constexpr short kOk = 1;
constexpr short kLinkRadio = 4;
constexpr short kLinkPath = 5;
constexpr short kBrowse = 6;
constexpr short kTypedRadio = 7;
constexpr short kAddress = 9;
constexpr short kTestButton = 16;
constexpr short kResultList = 17;

using Rows = std::vector<std::string>;

// Each row of the result list as "name | status text | status icon".
inline Rows RowsOf(const VX::Testing::DialogDriver& d) {
  Rows rows;
  for (const VX::Testing::DialogDriver::RowView& row : d.Rows(kResultList))
    rows.push_back(row.texts[1].ToUtf8() + " | " + row.texts[3].ToUtf8() + " | " +
                   std::to_string(row.icons[2].GetResourceId()));
  return rows;
}

}  // namespace NetworkDiagnosticsTestSupport
