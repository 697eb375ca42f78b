#pragma once

#include <vector>

#include <IO/Location.hpp>
#include <OVCB/FDSignalClientObserver.hpp>
#include <OVCB/SignalClient.hpp>
#include <QN/Lock.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UniString.hpp>

namespace OVCB {

// The signal client of one opened project as the later client base has it: the earlier client (SignalClient:
// the project location, presence, the server's signals on its delivery thread, who is online) and the
// internal signals that a connection check raises for the host.
//
// Internal signals (RaiseInternalSignal) are kept in the order raised (GetRaisedSignals, for tests) and
// handed at once, on the raising thread, to every attached observer.
//
// Thread rules: any thread. Observers and destruction as for SignalClient.
class FDSignalClient : public SignalClient {
 public:
  // One raised internal signal.
  struct RaisedSignal {
    SignalId signal;
    QN::UniString text;
    bool operator==(const RaisedSignal&) const = default;
  };

  explicit FDSignalClient(const IO::Location& projectLocation) : SignalClient(projectLocation) {}

  // Raises an internal signal to the host; `text` is empty but for 7 (the other computer's name).
  void RaiseInternalSignal(SignalId signal, const QN::UniString& text) QN_EXCLUDES(raisedLock_);
  std::vector<RaisedSignal> GetRaisedSignals() const QN_EXCLUDES(raisedLock_);
  void ClearRaisedSignals() QN_EXCLUDES(raisedLock_);

 private:
  mutable QN::Lock raisedLock_;
  std::vector<RaisedSignal> raised_ QN_GUARDED_BY(raisedLock_);
};

}  // namespace OVCB
