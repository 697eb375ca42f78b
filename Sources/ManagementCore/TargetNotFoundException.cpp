#include "ManagementCore/TargetNotFoundException.hpp"

namespace Orvane::Server::ManagementTool::Core {

namespace {

constexpr int32_t kFailureId = -7003;

void KeepCause(QN::QNException& exception, const QN::QNException& cause) {
  if (dynamic_cast<const QN::NoCauseException*>(&cause) == nullptr) exception.SetCause(cause);
}

}  // namespace

TargetNotFoundException::TargetNotFoundException(const char* message, const char* file, unsigned int line,
                                                 const QN::QNException& cause)
    : QN::GeneralException(message, file, static_cast<int>(line), kFailureId) {
  KeepCause(*this, cause);
}

TargetNotFoundException::TargetNotFoundException(const QN::UniString& message, const char* file,
                                                 unsigned int line, const QN::QNException& cause)
    : QN::GeneralException(message, file, static_cast<int>(line), kFailureId) {
  KeepCause(*this, cause);
}

}  // namespace Orvane::Server::ManagementTool::Core
