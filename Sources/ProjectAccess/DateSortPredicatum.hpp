#pragma once

#include <cstdint>

#include "ProjectAccess/ProjectRowFieldSortPredicatum.hpp"

namespace OVC::Inner {

// The open dialog's date column: by the rows' modification times, oldest first (newest first descending).
//
// Thread rules: user-interface thread only.
class DateSortPredicatum : public ProjectRowFieldSortPredicatum<&ExtendedProjectConnectionInfo::modificationTime> {
 public:
  explicit DateSortPredicatum(int16_t column = 6) : ProjectRowFieldSortPredicatum(column) {}
};

}  // namespace OVC::Inner
