#pragma once

#include <cstdint>
#include <memory>

#include <QN/Exceptions.hpp>

namespace Orvane::Server::Configurator::Core {

// The one failure report of the configuration-file agent (id -7003). Built from a message, the source
// position and a cause; a QN::NoCauseException given as cause means none.
//
// Thread rules: one thread at a time (a value type, like every exception).
class ConfiguratorAgentException : public QN::GeneralException {
 public:
  static constexpr int32_t kId = -7003;

  ConfiguratorAgentException(const char* message, const char* file, int line);
  ConfiguratorAgentException(const QN::UniString& message, const char* file, int line);
  // `cause` first, as QN_THROW_CAUSED passes it.
  ConfiguratorAgentException(const QN::UniString& message, const QN::QNException& cause, const char* file, int line);

  const char* GetName() const override { return "ConfiguratorAgentException"; }
  std::unique_ptr<QN::QNException> Clone() const override;
  [[noreturn]] void Rethrow() const override { throw *this; }
};

}  // namespace Orvane::Server::Configurator::Core
