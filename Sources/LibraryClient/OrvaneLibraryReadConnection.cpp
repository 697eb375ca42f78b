/*
 * Forwards a read connection's whole life to its OrvaneLibraryConnectionImpl: the constructor
 * opens it at the location, Invoke and IsOpen ask it, and the destructor closes it while impl_
 * still exists.
 */
#include "LibraryClient/OrvaneLibraryReadConnection.hpp"

#include "LibraryClient/OrvaneLibraryConnectionImpl.hpp"

namespace OVC {

OrvaneLibraryReadConnection::OrvaneLibraryReadConnection(IOrvaneLibraryConnectionManager& manager,
                                                         const IO::Location& location)
    : impl_(std::make_unique<OrvaneLibraryConnectionImpl>(manager, this)) {
  impl_->Open(location);
}

OrvaneLibraryReadConnection::~OrvaneLibraryReadConnection() { impl_->Close(); }

bool OrvaneLibraryReadConnection::Invoke(IOrvaneLibraryReadService& command) { return impl_->Run(command); }

bool OrvaneLibraryReadConnection::IsOpen() const { return impl_->IsOpen(); }

}  // namespace OVC
