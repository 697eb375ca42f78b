#pragma once

namespace OVC {

class OrvaneLibraryClient;

// A command of the library-part store: one server operation with its inputs and the caller's variables
// for its results. A connection runs it with Invoke on its session.
//
// Thread rules: one thread at a time.
class IOrvaneLibraryService {
 public:
  // Runs the operation; false when the session is not authenticated (nothing is sent then) or the server
  // refused or failed it. Reports by result, never by an exception of the base library.
  virtual bool Invoke(OrvaneLibraryClient& session) = 0;
  virtual ~IOrvaneLibraryService() = default;

 protected:
  IOrvaneLibraryService() = default;
  IOrvaneLibraryService(const IOrvaneLibraryService&) = default;
  IOrvaneLibraryService& operator=(const IOrvaneLibraryService&) = default;
};

}  // namespace OVC
