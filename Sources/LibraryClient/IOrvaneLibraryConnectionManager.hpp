#pragma once

namespace OVC {

class OrvaneLibraryReadConnection;
class OrvaneLibraryWriteConnection;

// The registry of open library connections: connections enter it when they open with an authenticated
// session and leave it when they are destroyed. Each operation returns whether it took effect.
//
// Thread rules: one thread at a time.
class IOrvaneLibraryConnectionManager {
 public:
  virtual ~IOrvaneLibraryConnectionManager() = default;

  virtual bool SetWriteConnection(OrvaneLibraryWriteConnection* connection) = 0;
  virtual bool RegisterReadConnection(OrvaneLibraryReadConnection* connection) = 0;
  virtual bool ClearWriteConnection(OrvaneLibraryWriteConnection* connection) = 0;
  virtual bool UnregisterReadConnection(OrvaneLibraryReadConnection* connection) = 0;
};

}  // namespace OVC
