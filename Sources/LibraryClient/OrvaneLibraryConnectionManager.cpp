#include "LibraryClient/OrvaneLibraryConnectionManager.hpp"

#include "Base/LibraryExitList.hpp"
#include "Base/LoadTimeObject.hpp"

namespace OVC {

namespace {

constinit Inner::LoadTimeObject<OrvaneLibraryConnectionManager> registry;

}  // namespace

OrvaneLibraryConnectionManager::~OrvaneLibraryConnectionManager() { readConnections_.Clear(); }

bool OrvaneLibraryConnectionManager::SetWriteConnection(OrvaneLibraryWriteConnection* connection) {
  writeConnection_ = connection;
  return true;
}

bool OrvaneLibraryConnectionManager::RegisterReadConnection(OrvaneLibraryReadConnection* connection) {
  if (!readConnections_.Contains(connection)) readConnections_.Push(connection);
  return true;
}

bool OrvaneLibraryConnectionManager::ClearWriteConnection(OrvaneLibraryWriteConnection*) {
  writeConnection_ = nullptr;
  return true;
}

bool OrvaneLibraryConnectionManager::UnregisterReadConnection(OrvaneLibraryReadConnection* connection) {
  return readConnections_.DeleteFirst(connection);
}

bool OrvaneLibraryConnectionManager::HasReadConnection(const OrvaneLibraryReadConnection* connection) const {
  return readConnections_.Contains(const_cast<OrvaneLibraryReadConnection*>(connection));
}

IOrvaneLibraryConnectionManager& GetOVLibConnectionManager() { return registry.Get(); }

namespace Inner {

void BuildLibraryConnectionManager(const char* row) {
  registry.Build();
  AtLibraryExit(row, [] { registry.Destroy(); });
}

}  // namespace Inner

}  // namespace OVC
