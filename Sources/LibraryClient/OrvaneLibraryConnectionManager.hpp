#pragma once

#include <cstddef>

#include <QN/Array.hpp>
#include <QN/Lock.hpp>
#include <QN/ThreadAnnotations.hpp>

#include "LibraryClient/IOrvaneLibraryConnectionManager.hpp"

namespace OVC {

// The one registry of library connections: the read connections that are open, each once, and the newest
// write connection. It owns none of them.
//
// Thread rules: any thread. Each operation holds the registry's lock for its own change or lookup; a pointer
// that GetWriteConnection returns is only compared, never used: its connection may go at any time.
class OrvaneLibraryConnectionManager : public IOrvaneLibraryConnectionManager {
 public:
  OrvaneLibraryConnectionManager() = default;
  // Empties the read list.
  ~OrvaneLibraryConnectionManager() override;
  OrvaneLibraryConnectionManager(const OrvaneLibraryConnectionManager&) = delete;
  OrvaneLibraryConnectionManager& operator=(const OrvaneLibraryConnectionManager&) = delete;

  // Stores `connection` as the write connection, replacing any other; true.
  bool SetWriteConnection(OrvaneLibraryWriteConnection* connection) override QN_EXCLUDES(lock_);
  // Appends `connection` unless it is listed already; true.
  bool RegisterReadConnection(OrvaneLibraryReadConnection* connection) override QN_EXCLUDES(lock_);
  // Forgets the write connection, whichever `connection` is: two write connections share the one place,
  // and the one going cannot tell whether the other is still open; true.
  bool ClearWriteConnection(OrvaneLibraryWriteConnection* connection) override QN_EXCLUDES(lock_);
  // Removes the first entry of `connection`; false when it is not listed.
  bool UnregisterReadConnection(OrvaneLibraryReadConnection* connection) override QN_EXCLUDES(lock_);

  size_t GetReadConnectionCount() const QN_EXCLUDES(lock_);
  bool HasReadConnection(const OrvaneLibraryReadConnection* connection) const QN_EXCLUDES(lock_);
  OrvaneLibraryWriteConnection* GetWriteConnection() const QN_EXCLUDES(lock_);

 private:
  mutable QN::Lock lock_;
  QN::PagedArray<OrvaneLibraryReadConnection*, 8> readConnections_ QN_GUARDED_BY(lock_);
  OrvaneLibraryWriteConnection* writeConnection_ QN_GUARDED_BY(lock_) = nullptr;
};

// The process-wide registry, from load to unload.
IOrvaneLibraryConnectionManager& GetOVLibConnectionManager();

namespace Inner {

// The load-order row of the registry (LibraryLoad.cpp): builds it, and registers its destruction at unload.
void BuildLibraryConnectionManager(const char* row);

}  // namespace Inner

}  // namespace OVC
