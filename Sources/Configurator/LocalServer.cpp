/*
 * Finds the installed server through the machine-wide registration and reports its model port or
 * its setup state. Both entry points open the server key, settle on a version, and open the subkey
 * named after that number. The port query goes on from the registered folder to the configuration
 * file, which it reads through a ConfiguratorAgent; the state query looks at the configured mark
 * and then asks the service manager about the registered services.
 */
#include "Configurator/LocalServer.hpp"

#include <cstdio>
#include <memory>

#include <IO/Name.hpp>
#include <Orvane/ServiceDaemonManager/ServiceDaemonManager.hpp>
#include <QN/Log.hpp>
#include <QN/String.hpp>
#include <QNPref/Key.hpp>
#include <SU/ProductVersionInfo.hpp>

#include "Configurator/ConfiguratorAgent.hpp"
#include "ManagementCore/ServerVersion.hpp"

namespace Orvane::Server::ManagementTool::Core {

namespace {

using ServiceDaemons = Orvane::ServiceDaemonManager::ServiceDaemonManager;

const QN::UniString kServerKey(u"SOFTWARE\\Brassvane\\Velmo Server");
const QN::UniString kMasterModuleVersion(u"Master Module Version");
const QN::UniString kFolderPath(u"Velmo Server Folder Path");
const QN::UniString kConfigured(u"Configured");
// These are value names under the version key; the text stored in each is the service name given
// to the service manager.
const QN::UniString kServices[] = {u"Monitor Service", u"Management Service", u"Messaging Service"};
const QN::UniString kModelPortKey(u"OrvaneServer.Services.ModelService.port");
constexpr unsigned int kFirstRegisteredVersion = 1300;

// Lets unique_ptr close a key on every return path. A null holder, left by a failed opening, does
// not call it.
struct CloseKey {
  void operator()(QNPref::Key* key) const { QNPref::CloseRootKey(key); }
};
using KeyHolder = std::unique_ptr<QNPref::Key, CloseKey>;

KeyHolder OpenServerKey() { return KeyHolder(QNPref::OpenRootKey(QNPref::kMachineDomain, kServerKey)); }

// The subkey is the plain decimal number, so version 1720 opens "1720".
KeyHolder OpenVersionKey(const QNPref::Key& serverKey, unsigned int version) {
  return KeyHolder(QNPref::OpenSubKey(serverKey, QN::UniString::Printf("%lu", static_cast<unsigned long>(version))));
}

bool ReadVersion(const QNPref::Key& serverKey, unsigned int& version) {
  int64_t value = 0;
  // The stored number is 64 bits wide, so its range is checked before the narrowing cast; on
  // failure the caller's version stays unchanged.
  if (!QNPref::GetLongValue(serverKey, kMasterModuleVersion, value) || value < 0 || value > UINT32_MAX) return false;
  version = static_cast<unsigned int>(value);
  return true;
}

bool ReadText(const QNPref::Key* key, const QN::UniString& name, QN::UniString& value) {
  return key != nullptr && QNPref::GetStringValue(*key, name, value);
}

// Whether a value of either kind is there.
bool HasValue(const QNPref::Key* key, const QN::UniString& name) {
  QN::UniString text;
  int64_t number = 0;
  return key != nullptr && (QNPref::GetStringValue(*key, name, text) || QNPref::GetLongValue(*key, name, number));
}

int16_t ReadModelPort(const IO::Location& configFile) {
  Orvane::Server::Configurator::Core::ConfiguratorAgent agent;
  agent.ParseConfigFile(configFile);
  QN::UniString value = agent.GetValueForKey(kModelPortKey);
  // No setter ran, so the change list is empty and the file is not rewritten.
  agent.PurgeConfiguration();
  unsigned int port = 0;
  if (std::sscanf(QN::String(value).ToCStr(), "%u", &port) != 1 || port > UINT16_MAX) return 0;
  // The 16 bits are kept and the sign is not meaningful: port 40000 returns as -25536, and a cast
  // to uint16_t restores it.
  return static_cast<int16_t>(port);
}

// Whether every service named under the version key runs.
bool ServicesRun(const QNPref::Key* versionKey) {
  for (const QN::UniString& service : kServices) {
    QN::UniString name;
    if (!ReadText(versionKey, service, name) || !ServiceDaemons::GetInstance().IsServiceDaemonRunning(name)) {
      return false;
    }
  }
  return true;
}

}  // namespace

int16_t GetLocalServerModelPort(unsigned int version) {
  KeyHolder serverKey = OpenServerKey();
  if (serverKey == nullptr) return 0;
  // The result can be ignored because a failed read leaves the version below the limit, and the
  // next line then returns 0. With version 0 and 1720 registered, the search goes on with 1720.
  if (version < kFirstRegisteredVersion) ReadVersion(*serverKey, version);
  if (version < kFirstRegisteredVersion) return 0;
  KeyHolder versionKey = OpenVersionKey(*serverKey, version);
  QN::UniString folder;
  if (!ReadText(versionKey.get(), kFolderPath, folder)) return 0;
  IO::Location configFile = IO::LocationFromPath(folder);
  if (configFile.AppendLocalName(IO::Name("Config")) != 0 ||
      configFile.AppendLocalName(IO::Name("OrvaneServer.config.xml")) != 0) {
    return 0;
  }
  try {
    return ReadModelPort(configFile);
  } catch (const QN::QNException& e) {
    QN::dbChannel.Print(e);
    return 0;
  }
}

int GetLocalServerState(IO::Location* folder) {
  // The registry numbers versions the configurator's way; so must the product's version be to compare.
  const unsigned int productVersion = GetServerVersionInConfiguratorFormat(SU::ProductVersionInfo::GetVersionNum1(),
                                                                           SU::ProductVersionInfo::GetVersionNum2());
  KeyHolder serverKey = OpenServerKey();
  if (serverKey == nullptr) return 0;
  unsigned int version = 0;
  // A registered 1710 beside a running product 17.2, which is 1720, counts as not installed.
  if (!ReadVersion(*serverKey, version) || version < productVersion) return 0;
  KeyHolder versionKey = OpenVersionKey(*serverKey, version);
  QN::UniString folderPath;
  if (folder != nullptr && ReadText(versionKey.get(), kFolderPath, folderPath)) {
    *folder = IO::LocationFromPath(folderPath);
  }
  // A version key that could not be opened is null here, which HasValue reports as no value, so
  // the state is 1.
  if (!HasValue(versionKey.get(), kConfigured)) return 1;
  try {
    // A service the manager does not know raises an exception, which the handler below reports as
    // configured but not running.
    return ServicesRun(versionKey.get()) ? 3 : 2;
  } catch (const Orvane::ServiceDaemonManager::ServiceDaemonNotFoundException& e) {
    QN::dbChannel.Print(e);
    return 2;
  }
}

}  // namespace Orvane::Server::ManagementTool::Core
