#pragma once

#include <memory>

#include <QN/Exceptions.hpp>

namespace Orvane::Server::ManagementTool::Core {

// A bare exception (no message, no source position, id 0) that users of the core throw to leave a block
// early and catch again at its end, where the clean-up runs in one place.
class FinallyException : public QN::QNException {
 public:
  FinallyException() = default;

  const char* GetName() const override { return "Orvane::Server::ManagementTool::Core::FinallyException"; }
  std::unique_ptr<QN::QNException> Clone() const override { return std::make_unique<FinallyException>(*this); }
  [[noreturn]] void Rethrow() const override { throw *this; }
};

}  // namespace Orvane::Server::ManagementTool::Core
