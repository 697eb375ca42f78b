/*
 * Hands a write connection's calls to its OrvaneLibraryConnectionImpl. Construction opens the
 * session, Invoke runs commands in it, and Commit or Abort settles the transaction. Destruction
 * only closes, so Commit has to be called before the connection goes out of scope.
 */
#include "LibraryClient/OrvaneLibraryWriteConnection.hpp"

#include "LibraryClient/OrvaneLibraryConnectionImpl.hpp"

namespace OVC {

OrvaneLibraryWriteConnection::OrvaneLibraryWriteConnection(IOrvaneLibraryConnectionManager& manager,
                                                           const IO::Location& location)
    : impl_(std::make_unique<OrvaneLibraryConnectionImpl>(manager, this)) {
  impl_->Open(location);
}

OrvaneLibraryWriteConnection::~OrvaneLibraryWriteConnection() { impl_->Close(); }

bool OrvaneLibraryWriteConnection::Invoke(IOrvaneLibraryWriteService& command) { return impl_->Run(command); }

bool OrvaneLibraryWriteConnection::IsOpen() const { return impl_->IsOpen(); }

void OrvaneLibraryWriteConnection::Commit() { impl_->Commit(); }

void OrvaneLibraryWriteConnection::Abort() { impl_->Abort(); }

}  // namespace OVC
