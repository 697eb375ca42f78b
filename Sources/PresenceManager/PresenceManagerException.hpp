#pragma once

#include <memory>

#include <QN/Exceptions.hpp>

namespace OVC {

// Pointing a presence manager at a server failed (OVC::PresenceManager::SetTargetServer): the service ports,
// the messaging service, the project list or the subscription could not be reached. Carries the id -7003; the
// message says which step failed.
//
// Thread rules: one thread at a time (a value type).
class PresenceManagerException : public QN::GeneralException {
 public:
  explicit PresenceManagerException(const char* message = nullptr, const char* file = nullptr, unsigned int line = 0,
                                    const QN::QNException& cause = QN::NoCauseException());

  const char* GetName() const override { return "PresenceManagerException"; }
  std::unique_ptr<QN::QNException> Clone() const override { return std::make_unique<PresenceManagerException>(*this); }
  [[noreturn]] void Rethrow() const override { throw *this; }
};

}  // namespace OVC
