#pragma once

#include <QN/Exceptions.hpp>

namespace Orvane::Server::ManagementTool::Core {

// The project, category or other repository object a request task looked for does not exist. Carries the
// id -7003.
class TargetNotFoundException : public QN::GeneralException {
 public:
  explicit TargetNotFoundException(const char* message = nullptr, const char* file = nullptr, unsigned int line = 0,
                                   const QN::QNException& cause = QN::NoCauseException());
  TargetNotFoundException(const QN::UniString& message, const char* file = nullptr, unsigned int line = 0,
                          const QN::QNException& cause = QN::NoCauseException());

  const char* GetName() const override { return "TargetNotFoundException"; }
  std::unique_ptr<QN::QNException> Clone() const override { return std::make_unique<TargetNotFoundException>(*this); }
  [[noreturn]] void Rethrow() const override { throw *this; }
};

}  // namespace Orvane::Server::ManagementTool::Core
