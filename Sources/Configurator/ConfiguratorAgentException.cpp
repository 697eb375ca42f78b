/*
 * Builds the agent's exception from a message and source position, passing its fixed id to the
 * base class and attaching a cause where one is given.
 */
#include "Configurator/ConfiguratorAgentException.hpp"

namespace Orvane::Server::Configurator::Core {

ConfiguratorAgentException::ConfiguratorAgentException(const char* message, const char* file, int line)
    : QN::GeneralException(message, file, line, kId) {}

ConfiguratorAgentException::ConfiguratorAgentException(const QN::UniString& message, const char* file, int line)
    : QN::GeneralException(message, file, line, kId) {}

ConfiguratorAgentException::ConfiguratorAgentException(const QN::UniString& message, const QN::QNException& cause,
                                                       const char* file, int line)
    : QN::GeneralException(message, file, line, kId) {
  SetCause(cause);
}

// Copies the whole exception, its cause included as far as the base class copies it; the caller
// owns the result.
std::unique_ptr<QN::QNException> ConfiguratorAgentException::Clone() const {
  return std::make_unique<ConfiguratorAgentException>(*this);
}

}  // namespace Orvane::Server::Configurator::Core
