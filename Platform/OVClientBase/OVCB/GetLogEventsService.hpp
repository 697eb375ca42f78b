#pragma once

#include <cstdint>

#include <QN/UniString.hpp>

namespace OVCB {

class TemporaryProjectConnectionManager;

// The log-events read service: the rows of a project's event log whose time (the first field, a decimal
// time value) lies between `from` and `to`, both included, joined by line feeds, with the separator of
// their fields. The project is the one of the session. Run it on a read connection (Invoke).
//
// The server answers 19 (session not found) for a session it does not know; a row whose first field is no
// number is not sent.
//
// Thread rules: one thread at a time (a value type).
class GetLogEventsService {
 public:
  // `data` and `separator` are what the caller has; the server's answer replaces them.
  GetLogEventsService(const QN::UniString& sessionId, const QN::UniString& data, const QN::UniString& separator,
                      int32_t from, int32_t to);

  const QN::UniString& GetData() const { return data_; }
  const QN::UniString& GetSeparator() const { return separator_; }

  // The call on the manager's server ("GetLogEvents"): 0, or the refusal code; throws when the server
  // cannot be reached.
  int32_t Run(const TemporaryProjectConnectionManager& manager);

 private:
  QN::UniString sessionId_;
  QN::UniString data_;
  QN::UniString separator_;
  int32_t from_;
  int32_t to_;
};

}  // namespace OVCB
