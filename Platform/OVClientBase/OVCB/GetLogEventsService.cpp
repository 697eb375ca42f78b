#include <OVCB/GetLogEventsService.hpp>

#include <Communication/ResponseContentException.hpp>
#include <OVCB/TemporaryProjectConnectionManager.hpp>
#include <ServerSim/LogRows.hpp>

namespace OVCB {

GetLogEventsService::GetLogEventsService(const QN::UniString& sessionId, const QN::UniString& data,
                                         const QN::UniString& separator, int32_t from, int32_t to)
    : sessionId_(sessionId), data_(data), separator_(separator), from_(from), to_(to) {}

int32_t GetLogEventsService::Run(const TemporaryProjectConnectionManager& manager) {
  const int32_t refusal = manager.AdmitCall(
      "GetLogEvents", {sessionId_, QN::UniString::Printf("%d", from_), QN::UniString::Printf("%d", to_)});
  if (refusal != 0) return refusal;
  return manager.GetWorld().Read([&](const ServerSim::State& state) -> int32_t {
    const ServerSim::Server* server = state.FindServer(manager.GetServerKey());
    if (server == nullptr) return Communication::ResponseCode::SessionNotFound;
    const auto session = server->readSessions.find(sessionId_);
    if (session == server->readSessions.end()) return Communication::ResponseCode::SessionNotFound;
    const auto log = server->eventLogs.find(session->second);
    if (log == server->eventLogs.end()) {
      data_.Clear();
      separator_ = ServerSim::EventLog().separator;
      return 0;
    }
    data_ = ServerSim::JoinLogRowsBetween(log->second.rows, log->second.separator, from_, to_);
    separator_ = log->second.separator;
    return 0;
  });
}

}  // namespace OVCB
