#include "Messaging/MailListFileLock.hpp"

#include <QN/Exceptions.hpp>
#include <QN/Log.hpp>

#include "Configurator/ConfiguratorAgent.hpp"
#include "ServerAccess/SettingsChannelResults.hpp"

namespace OVC {

namespace {

const QN::LogLine kWithoutLock{"OVClient", QN::LogLevel::Information,
                               "The lock of the message list file % could not be taken; saving it without the lock."};

}  // namespace

MailListFileLock::MailListFileLock(const IO::Location& file) : semaphore_(NameOf(file)) {
  bool held = false;
  try {
    held = Orvane::Server::ManagementTool::Core::AcquireWithinBound(semaphore_);
  } catch (const QN::InterruptedException&) {
    // A worker being cancelled still saves what it changed, as after a wait that expired; its next
    // interruptible wait ends it, since cancellation stays.
  }
  if (!held) QN::logger.Write(kWithoutLock, IO::LocationToPath(file));
}

MailListFileLock::~MailListFileLock() = default;

QN::String MailListFileLock::NameOf(const IO::Location& file) {
  return QN::String(Orvane::Server::Configurator::Core::ConfiguratorAgent::GetSemaphoreName(file));
}

}  // namespace OVC
