#include "ManagementCore/ServerQueries.hpp"

#include <Communication/ResponseContentException.hpp>
#include <OVCB/OrvaneClient.hpp>
#include <QN/Log.hpp>

namespace Orvane::Server::ManagementTool::Core {

namespace Protocol = Orvane::Protocol;
using ModuleList = QN::PagedArray<Protocol::ServerModuleInfo, 8>;

namespace {

QN::UniString ModuleKey(const Protocol::ServerModuleInfo& module) {
  return QN::UniString::Printf("%u", module.GetModuleVersion());
}

void AppendAll(const ModuleList& from, ModuleList& to) {
  for (const auto& module : from) to.Push(module);
}

}  // namespace

bool GetServerConfiguration(const QN::UniString& host, uint16_t port, Protocol::ServerConfigurationInfo& info) {
  try {
    OVCB::OrvaneClient client(host, port, true);
    client.GetServerConfiguration(info);
    return true;
  } catch (const Communication::ResponseContentException& e) {
    QN::dbChannel.Print(e);
    return false;
  } catch (...) {
    return false;
  }
}

bool GetServerModules(const QN::UniString& host, uint16_t port, ModuleList& modules) {
  Protocol::ServerConfigurationInfo info;
  if (!GetServerConfiguration(host, port, info)) return false;
  switch (info.GetServerKind()) {
    case 1:
      modules.Push(Protocol::ServerModuleInfo(info.GetProductVersion(), info.GetPorts()));
      return true;
    case 2:
      AppendAll(info.GetModules(), modules);
      return true;
    case 3: {
      Protocol::ServerConfigurationInfo redirected;
      if (!GetServerConfiguration(host, info.GetRedirectPort(), redirected)) return false;
      AppendAll(redirected.GetModules(), modules);
      return true;
    }
    default:
      return true;
  }
}

bool GetServerModules(const QN::UniString& host, uint16_t port,
                      QN::HashTable<QN::UniString, Protocol::ServerModuleInfo>& modules) {
  modules.Clear();
  ModuleList list;
  if (!GetServerModules(host, port, list)) return false;
  for (const auto& module : list) modules.Put(ModuleKey(module), module);
  return true;
}

bool GetManagementPorts(const QN::UniString& host, uint16_t port, QN::HashTable<QN::UniString, uint16_t>& ports) {
  ports.Clear();
  ModuleList list;
  if (!GetServerModules(host, port, list)) return false;
  for (const auto& module : list) ports.Put(ModuleKey(module), module.GetManagementPort());
  return true;
}

}  // namespace Orvane::Server::ManagementTool::Core
