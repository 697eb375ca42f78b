#pragma once

#include <cstddef>

#include <QN/Array.hpp>

#include "LibraryClient/IOrvaneLibraryConnectionManager.hpp"

namespace OVC {

// The one registry of library connections: the read connections that are open, each once, and the newest
// write connection. It owns none of them.
//
// Thread rules: one thread at a time. The library's connections take no lock: a host that opens library
// connections on several threads keeps them on one at a time.
class OrvaneLibraryConnectionManager : public IOrvaneLibraryConnectionManager {
 public:
  OrvaneLibraryConnectionManager() = default;
  // Empties the read list.
  ~OrvaneLibraryConnectionManager() override;
  OrvaneLibraryConnectionManager(const OrvaneLibraryConnectionManager&) = delete;
  OrvaneLibraryConnectionManager& operator=(const OrvaneLibraryConnectionManager&) = delete;

  // Stores `connection` as the write connection, replacing any other; true.
  bool SetWriteConnection(OrvaneLibraryWriteConnection* connection) override;
  // Appends `connection` unless it is listed already; true.
  bool RegisterReadConnection(OrvaneLibraryReadConnection* connection) override;
  // Forgets the write connection, whichever `connection` is: two write connections share the one place,
  // and the one going cannot tell whether the other is still open; true.
  bool ClearWriteConnection(OrvaneLibraryWriteConnection* connection) override;
  // Removes the first entry of `connection`; false when it is not listed.
  bool UnregisterReadConnection(OrvaneLibraryReadConnection* connection) override;

  size_t GetReadConnectionCount() const { return readConnections_.GetSize(); }
  bool HasReadConnection(const OrvaneLibraryReadConnection* connection) const;
  OrvaneLibraryWriteConnection* GetWriteConnection() const { return writeConnection_; }

 private:
  QN::PagedArray<OrvaneLibraryReadConnection*, 8> readConnections_;
  OrvaneLibraryWriteConnection* writeConnection_ = nullptr;
};

// The process-wide registry, from load to unload.
IOrvaneLibraryConnectionManager& GetOVLibConnectionManager();

namespace Inner {

// The load-order row of the registry (LibraryLoad.cpp): builds it, and registers its destruction at unload.
void BuildLibraryConnectionManager(const char* row);

}  // namespace Inner

}  // namespace OVC
