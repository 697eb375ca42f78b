#pragma once

#include <memory>

#include <IO/Location.hpp>

#include "LibraryClient/IOrvaneLibraryConnectionManager.hpp"
#include "LibraryClient/OrvaneLibraryClient.hpp"

namespace OVC {

class IOrvaneLibraryService;
class OrvaneLibraryReadConnection;
class OrvaneLibraryWriteConnection;

// The private state and the work of one library connection, read or write (exactly one of the two back
// pointers is set). The connection classes forward to it.
//
// Thread rules: one thread at a time.
class OrvaneLibraryConnectionImpl {
 public:
  OrvaneLibraryConnectionImpl(IOrvaneLibraryConnectionManager& manager, OrvaneLibraryReadConnection* read);
  OrvaneLibraryConnectionImpl(IOrvaneLibraryConnectionManager& manager, OrvaneLibraryWriteConnection* write);
  OrvaneLibraryConnectionImpl(const OrvaneLibraryConnectionImpl&) = delete;
  OrvaneLibraryConnectionImpl& operator=(const OrvaneLibraryConnectionImpl&) = delete;

  // Logs in on the "orvane" location (server, port, user name and coded password) and registers the
  // connection when the session is authenticated. Every failure is silent: it leaves no session (wrong
  // scheme, no user name or password, an unreachable server) or an unauthenticated one (a refused login),
  // and the connection unregistered. Throws only QN::OutOfMemoryException.
  void Open(const IO::Location& location);
  // Registered, authenticated and not aborted.
  bool IsOpen() const;
  // Runs the command on the session. A failed write command aborts the connection for good; an aborted
  // write connection runs nothing. A successful command clears the committed flag.
  bool Run(IOrvaneLibraryService& command);
  // Write connections: commits the transaction unless aborted; the session's exception passes on.
  void Commit();
  // Write connections: gives the transaction up unless committed.
  void Abort();
  // Ends the session (a read connection commits it first, swallowing every exception) and leaves the
  // registry when it had entered it.
  void Close() noexcept;

  bool IsCommitted() const { return committed_; }
  bool IsAborted() const { return aborted_; }

 private:
  std::unique_ptr<OrvaneLibraryClient> Connect(const IO::Location& location) const;
  void Register();

  IOrvaneLibraryConnectionManager& manager_;
  OrvaneLibraryReadConnection* const readConnection_ = nullptr;
  OrvaneLibraryWriteConnection* const writeConnection_ = nullptr;
  std::unique_ptr<OrvaneLibraryClient> client_;
  bool registered_ = false;
  bool committed_ = false;
  bool aborted_ = false;
  const bool isWrite_ = false;
};

}  // namespace OVC
