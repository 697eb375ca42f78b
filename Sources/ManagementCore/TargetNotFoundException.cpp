/*
 * Builds the exception for a missing repository object from either kind of message text, giving
 * both forms the same id.
 */
#include "ManagementCore/TargetNotFoundException.hpp"

namespace Orvane::Server::ManagementTool::Core {

namespace {

constexpr int32_t kFailureId = -7003;

}  // namespace

TargetNotFoundException::TargetNotFoundException(const char* message, const char* file, unsigned int line,
                                                 const QN::QNException& cause)
    : QN::GeneralException(message, file, static_cast<int>(line), kFailureId) {
  // The base constructor is given no cause, so it is attached here; otherwise the original failure
  // would be lost.
  SetCause(cause);
}

TargetNotFoundException::TargetNotFoundException(const QN::UniString& message, const char* file, unsigned int line,
                                                 const QN::QNException& cause)
    : QN::GeneralException(message, file, static_cast<int>(line), kFailureId) {
  SetCause(cause);
}

}  // namespace Orvane::Server::ManagementTool::Core
