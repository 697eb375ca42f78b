#pragma once

#include <cstdint>

namespace IO {

// What an operation does when the system denies access. This file library always reports it as
// IO::Error::AccessDenied and asks nobody; the value is kept for the callers that state it.
enum AccessDeniedTreatment : int32_t { ReportAccessDenied = 2 };

}  // namespace IO
