/*
 * Answers questions about recorded calls by scanning them in order; Count and Find share one test,
 * so they agree on what matches.
 */
#include <ServerSim/CallLog.hpp>

#include <algorithm>

#include <IO/Socket/HostName.hpp>

namespace ServerSim {

bool CallLog::Matches(const CallRecord& record, const QN::UniString& server, const std::string& operation) {
  // The star is tested first, so it also takes records whose server is empty.
  bool serverMatches = server == QN::UniString("*") || IO::Socket::IsSameHostName(record.server, server);
  // Only a lone star is a wildcard here: "Get*" is compared as plain text.
  return serverMatches && (operation == "*" || record.operation == operation);
}

uint32_t CallLog::Count(const QN::UniString& server, const std::string& operation) const {
  return static_cast<uint32_t>(std::count_if(records_.begin(), records_.end(),
                                             [&](const CallRecord& r) { return Matches(r, server, operation); }));
}

std::vector<CallRecord> CallLog::Find(const QN::UniString& server, const std::string& operation) const {
  std::vector<CallRecord> found;
  for (const CallRecord& r : records_) {
    if (Matches(r, server, operation)) found.push_back(r);
  }
  return found;
}

}  // namespace ServerSim
