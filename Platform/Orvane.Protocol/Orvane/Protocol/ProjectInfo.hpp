#pragma once

#include <cstdint>

#include <QN/UniString.hpp>

namespace Orvane::Protocol {

// A project as the protocol lists it.
struct ProjectInfo {
  QN::UniString id;
  QN::UniString name;
  QN::UniString description;
  QN::UniString category;
  int32_t status = 1;
  int32_t state = 0;
  uint64_t size = 0;
  int64_t modificationTime = 0;
  bool locked = false;
  uint64_t version = 0;
  uint32_t moduleVersion = 0;
  bool member = false;  // the logged-in user is a member
  uint8_t flag = 0;     // the flag byte of the server's project record, as it stands

  bool operator==(const ProjectInfo&) const = default;
};

}  // namespace Orvane::Protocol
