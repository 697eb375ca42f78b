#include "LibraryClient/OrvaneLibraryConnectionImpl.hpp"

#include <cstdint>

#include <OVCB/Locations.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <QN/Exceptions.hpp>

#include "LibraryClient/IOrvaneLibraryService.hpp"

namespace OVC {

OrvaneLibraryConnectionImpl::OrvaneLibraryConnectionImpl(IOrvaneLibraryConnectionManager& manager,
                                                         OrvaneLibraryReadConnection* read)
    : manager_(manager), readConnection_(read) {}

OrvaneLibraryConnectionImpl::OrvaneLibraryConnectionImpl(IOrvaneLibraryConnectionManager& manager,
                                                         OrvaneLibraryWriteConnection* write)
    : manager_(manager), writeConnection_(write), isWrite_(true) {}

void OrvaneLibraryConnectionImpl::Open(const IO::Location& location) {
  try {
    client_ = Connect(location);
  } catch (const QN::QNException&) {
    client_.reset();  // no server, or no memory for the session: a connection without one
  }
  if (client_ != nullptr && client_->IsAuthenticated()) Register();
}

std::unique_ptr<OrvaneLibraryClient> OrvaneLibraryConnectionImpl::Connect(const IO::Location& location) const {
  if (location.IsEmpty() || !location.GetScheme().IsEqual("orvane", QN::CaseInsensitive)) return nullptr;
  uint16_t port = location.GetPort();
  // A write connection logs in on the port the validation gives; a read connection keeps the location's.
  const QN::UniString host =
      OVCB::OrvaneClient::GetValidatedHost(OVCB::GetServerName(location), port, /*flag1=*/false, /*flag2=*/!isWrite_);
  const QN::UniString& user = location.GetUserName();
  const QN::UniString password = OVCB::DecodePassword(location.GetPassword());
  if (user.IsEmpty() || password.IsEmpty()) return nullptr;
  return std::make_unique<OrvaneLibraryClient>(host, port, user, password);
}

void OrvaneLibraryConnectionImpl::Register() {
  registered_ =
      isWrite_ ? manager_.SetWriteConnection(writeConnection_) : manager_.RegisterReadConnection(readConnection_);
}

bool OrvaneLibraryConnectionImpl::IsOpen() const {
  return registered_ && client_ != nullptr && client_->IsAuthenticated() && !aborted_;
}

bool OrvaneLibraryConnectionImpl::Run(IOrvaneLibraryService& command) {
  if (client_ == nullptr || (isWrite_ && aborted_)) return false;
  if (!command.Invoke(*client_)) {
    if (isWrite_) aborted_ = true;
    return false;
  }
  committed_ = false;
  return true;
}

void OrvaneLibraryConnectionImpl::Commit() {
  // Without a session there is nothing to commit: nothing happens, as after an abort.
  if (aborted_ || client_ == nullptr) return;
  client_->LibraryCommit();
  committed_ = true;
}

void OrvaneLibraryConnectionImpl::Abort() {
  if (!committed_) aborted_ = true;
}

void OrvaneLibraryConnectionImpl::Close() noexcept {
  if (client_ == nullptr) return;
  if (!isWrite_) {
    try {
      client_->LibraryCommit();
    } catch (...) {  // NOLINT(bugprone-empty-catch): closing reports nothing; the session ends either way
    }
  }
  client_.reset();
  // Only a connection the registry took leaves it: a write connection that never opened must not clear the
  // place of the one that did.
  if (!registered_) return;
  if (isWrite_) {
    manager_.ClearWriteConnection(writeConnection_);
  } else {
    manager_.UnregisterReadConnection(readConnection_);
  }
}

}  // namespace OVC
