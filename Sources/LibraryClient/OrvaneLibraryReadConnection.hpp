#pragma once

#include <memory>

#include <IO/Location.hpp>

#include "LibraryClient/IOrvaneLibraryConnectionManager.hpp"
#include "LibraryClient/IOrvaneLibraryReadService.hpp"

namespace OVC {

class OrvaneLibraryConnectionImpl;

// A read connection to a server's library-part store: a logged-in session that runs read commands and
// ends with a library commit when the connection is destroyed.
//
//   OVC::OrvaneLibraryReadConnection connection(OVC::GetOVLibConnectionManager(), location);
//   if (connection.IsOpen() && connection.Invoke(command)) { ... read the command's variables ... }
//
// `location` is an "orvane" location naming the server, the port, the user name and the coded password
// (OVCB::CodePassword). Opening never throws but QN::OutOfMemoryException; a connection that could not
// open reports IsOpen false, and every Invoke returns false. A failed command changes nothing.
//
// REQUIRES: `manager` outlives the connection.
// Thread rules: one thread at a time.
class OrvaneLibraryReadConnection {
 public:
  OrvaneLibraryReadConnection(IOrvaneLibraryConnectionManager& manager, const IO::Location& location);
  // Commits the session (swallowing every failure), ends it and leaves the registry.
  ~OrvaneLibraryReadConnection();
  OrvaneLibraryReadConnection(const OrvaneLibraryReadConnection&) = delete;
  OrvaneLibraryReadConnection& operator=(const OrvaneLibraryReadConnection&) = delete;

  bool Invoke(IOrvaneLibraryReadService& command);
  // Registered with an authenticated session.
  bool IsOpen() const;

 private:
  std::unique_ptr<OrvaneLibraryConnectionImpl> impl_;
};

}  // namespace OVC
