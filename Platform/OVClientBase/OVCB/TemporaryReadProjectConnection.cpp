/*
 * Ties a read connection to a temporary manager it does not own: the manager supplies the client
 * at construction, the session that decides IsOpen, and the target a GetLogEventsService runs on.
 */
#include <OVCB/TemporaryReadProjectConnection.hpp>

#include <OVCB/GetLogEventsService.hpp>
#include <OVCB/TemporaryProjectConnectionManager.hpp>

namespace OVCB {

TemporaryReadProjectConnection::TemporaryReadProjectConnection(TemporaryProjectConnectionManager* manager)
    : ReadProjectConnectionBase(manager, manager->GetOrvaneClient()), manager_(manager) {}

bool TemporaryReadProjectConnection::IsOpen() const { return !manager_->GetSessionId().IsEmpty(); }

int32_t TemporaryReadProjectConnection::Invoke(GetLogEventsService& service) { return service.Run(*manager_); }

}  // namespace OVCB
