/*
 * Builds the exception thrown for a failed re-target, giving it a fixed failure id and attaching
 * the error that caused it.
 */
#include "PresenceManager/PresenceManagerException.hpp"

namespace OVC {

namespace {

constexpr int32_t kFailureId = -7003;

}  // namespace

PresenceManagerException::PresenceManagerException(const char* message, const char* file, unsigned int line,
                                                   const QN::QNException& cause)
    : QN::GeneralException(message, file, static_cast<int>(line), kFailureId) {
  SetCause(cause);
}

}  // namespace OVC
