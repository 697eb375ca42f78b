#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QN/UniString.hpp>

namespace ServerSim {

// One call a client library made to a simulated server.
struct CallRecord {
  QN::UniString server;  // the server's key; empty when the address resolved to no server
  std::string operation;
  std::vector<QN::UniString> arguments;  // as the operation records them; passwords are never recorded
  uint64_t thread = 0;                   // QN::Thread::GetCurrentThreadId() of the caller
};

// Every call made to the world, in order.
//
// Thread rules: one thread at a time. The world keeps it under its lock.
class CallLog {
 public:
  void Add(CallRecord record) { records_.push_back(std::move(record)); }
  void Clear() { records_.clear(); }

  // How many calls of `operation` reached `server` ("*" matches any server or operation; server names compare as
  // host names do, IO::Socket::IsSameHostName).
  uint32_t Count(const QN::UniString& server, const std::string& operation) const;
  // Those calls, oldest first.
  std::vector<CallRecord> Find(const QN::UniString& server, const std::string& operation) const;

 private:
  static bool Matches(const CallRecord& record, const QN::UniString& server, const std::string& operation);

  std::vector<CallRecord> records_;
};

}  // namespace ServerSim
