#pragma once

namespace OVC {

class OrvaneLibraryReadConnection;
class OrvaneLibraryWriteConnection;

// The registry of open library connections: connections enter it when they open with an authenticated
// session and leave it when they are destroyed. Each operation returns whether it took effect.
//
// Thread rules: any thread. Connections open and close on whichever thread uses them (CreateDelta and
// Refresh run on their callers' threads), so an implementation holds its own lock.
class IOrvaneLibraryConnectionManager {
 public:
  virtual ~IOrvaneLibraryConnectionManager() = default;

  virtual bool SetWriteConnection(OrvaneLibraryWriteConnection* connection) = 0;
  virtual bool RegisterReadConnection(OrvaneLibraryReadConnection* connection) = 0;
  virtual bool ClearWriteConnection(OrvaneLibraryWriteConnection* connection) = 0;
  virtual bool UnregisterReadConnection(OrvaneLibraryReadConnection* connection) = 0;
};

}  // namespace OVC
