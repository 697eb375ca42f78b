#pragma once

#include <QN/Exceptions.hpp>
#include <QN/UniString.hpp>

namespace Orvane::ServiceDaemonManager {

using QN::GeneralException;

// No server service of that name is installed on this computer.
QN_DECLARE_EXCEPTION(ServiceDaemonNotFoundException, GeneralException,
                     "Orvane::ServiceDaemonManager::ServiceDaemonNotFoundException");

// The server services (daemons) of this computer, as the simulated world's client machine lists them.
//
// Thread rules: any thread.
class ServiceDaemonManager {
 public:
  static ServiceDaemonManager& GetInstance();

  // Whether the service runs. Throws ServiceDaemonNotFoundException for a service that is not installed.
  bool IsServiceDaemonRunning(const QN::UniString& name) const;

 private:
  ServiceDaemonManager() = default;
};

}  // namespace Orvane::ServiceDaemonManager
