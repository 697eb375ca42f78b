/*
 * Keeps the one registry object of the process and runs its operations.
 * BuildLibraryConnectionManager has to run before anything uses the reference that
 * GetOVLibConnectionManager returns, and it also enters the object's destruction in the exit list.
 * Each operation holds lock_ for its whole body, so an answer is right when it is taken but may be
 * out of date once the caller has it.
 */
#include "LibraryClient/OrvaneLibraryConnectionManager.hpp"

#include <QN/Synchronized.hpp>

#include "Base/LibraryExitList.hpp"
#include "Base/LoadTimeObject.hpp"

namespace OVC {

namespace {

constinit Inner::LoadTimeObject<OrvaneLibraryConnectionManager> registry;

}  // namespace

OrvaneLibraryConnectionManager::~OrvaneLibraryConnectionManager() {
  QN::Synchronized hold(lock_);
  readConnections_.Clear();
}

bool OrvaneLibraryConnectionManager::SetWriteConnection(OrvaneLibraryWriteConnection* connection) {
  QN::Synchronized hold(lock_);
  writeConnection_ = connection;
  return true;
}

bool OrvaneLibraryConnectionManager::RegisterReadConnection(OrvaneLibraryReadConnection* connection) {
  QN::Synchronized hold(lock_);
  // The test and the push share one hold of the lock, so two threads registering the same
  // connection cannot list it twice, and a single unregistering removes it.
  if (!readConnections_.Contains(connection)) readConnections_.Push(connection);
  return true;
}

bool OrvaneLibraryConnectionManager::ClearWriteConnection(OrvaneLibraryWriteConnection*) {
  QN::Synchronized hold(lock_);
  writeConnection_ = nullptr;
  return true;
}

bool OrvaneLibraryConnectionManager::UnregisterReadConnection(OrvaneLibraryReadConnection* connection) {
  QN::Synchronized hold(lock_);
  return readConnections_.DeleteFirst(connection);
}

size_t OrvaneLibraryConnectionManager::GetReadConnectionCount() const {
  QN::Synchronized hold(lock_);
  return readConnections_.GetSize();
}

bool OrvaneLibraryConnectionManager::HasReadConnection(const OrvaneLibraryReadConnection* connection) const {
  QN::Synchronized hold(lock_);
  // The list stores non-const pointers; the cast only makes the types match for the comparison.
  return readConnections_.Contains(const_cast<OrvaneLibraryReadConnection*>(connection));
}

OrvaneLibraryWriteConnection* OrvaneLibraryConnectionManager::GetWriteConnection() const {
  QN::Synchronized hold(lock_);
  return writeConnection_;
}

IOrvaneLibraryConnectionManager& GetOVLibConnectionManager() { return registry.Get(); }

namespace Inner {

void BuildLibraryConnectionManager(const char* row) {
  registry.Build();
  AtLibraryExit(row, [] { registry.Destroy(); });
}

}  // namespace Inner

}  // namespace OVC
