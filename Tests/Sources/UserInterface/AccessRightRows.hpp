#pragma once

#include <string>
#include <vector>

#include <VX/Testing/DialogDriver.hpp>

namespace OVCTest {

// The rows of an access-right list as a person reads them: a group row opens with its marker icon's id in
// brackets, then every row shows its name and the icon id of each role column.
inline std::vector<std::string> AccessRightRows(const VX::Testing::DialogDriver& d, short list) {
  std::vector<std::string> rows;
  for (const auto& row : d.Rows(list)) {
    std::string text;
    const int marker = row.icons[0].GetResourceId();
    if (marker != 0) text = "[" + std::to_string(marker) + "] ";
    text += row.texts[1].ToUtf8();
    for (size_t field = 2; field < row.icons.size(); ++field) {
      text += " " + std::to_string(row.icons[field].GetResourceId());
    }
    rows.push_back(text);
  }
  return rows;
}

}  // namespace OVCTest
