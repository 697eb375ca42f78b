#pragma once

#include <memory>

#include <IO/Location.hpp>

#include "LibraryClient/IOrvaneLibraryConnectionManager.hpp"
#include "LibraryClient/IOrvaneLibraryWriteService.hpp"

namespace OVC {

class OrvaneLibraryConnectionImpl;

// A write connection to a server's library-part store: its write commands make one transaction, which the
// caller commits (Commit) or gives up (Abort) before destroying it; the destructor never commits, so an
// uncommitted transaction is dropped with the session.
//
//   OVC::OrvaneLibraryWriteConnection connection(OVC::GetOVLibConnectionManager(), location);
//   if (connection.Invoke(put) && connection.Invoke(unlock)) connection.Commit(); else connection.Abort();
//
// Opening is as for OrvaneLibraryReadConnection. A failed command aborts the connection for good: every
// later Invoke returns false and Commit does nothing. A successful command after Commit starts the
// transaction anew (Abort takes effect again). Commit without a session does nothing.
//
// REQUIRES: `manager` outlives the connection.
// Thread rules: one thread at a time.
class OrvaneLibraryWriteConnection {
 public:
  OrvaneLibraryWriteConnection(IOrvaneLibraryConnectionManager& manager, const IO::Location& location);
  // Ends the session without committing and leaves the registry.
  ~OrvaneLibraryWriteConnection();
  OrvaneLibraryWriteConnection(const OrvaneLibraryWriteConnection&) = delete;
  OrvaneLibraryWriteConnection& operator=(const OrvaneLibraryWriteConnection&) = delete;

  bool Invoke(IOrvaneLibraryWriteService& command);
  // Registered with an authenticated session, and not aborted.
  bool IsOpen() const;
  // Makes the transaction the server's. The session's exceptions (Communication::CommunicationException,
  // Communication::ResponseContentException) pass on, and the connection is then not committed.
  void Commit();
  void Abort();

 private:
  std::unique_ptr<OrvaneLibraryConnectionImpl> impl_;
};

}  // namespace OVC
