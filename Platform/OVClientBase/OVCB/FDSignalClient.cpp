/*
 * Records internal signals in order under a lock and passes each one on to the observers.
 */
#include <OVCB/FDSignalClient.hpp>

#include <QN/Synchronized.hpp>

namespace OVCB {

void FDSignalClient::RaiseInternalSignal(SignalId signal, const QN::UniString& text) {
  {
    QN::Synchronized hold(raisedLock_);
    raised_.push_back({signal, text});
  }
  // Called after the block above has released raisedLock_, so observers do not run under it.
  Deliver(signal, text);
}

std::vector<FDSignalClient::RaisedSignal> FDSignalClient::GetRaisedSignals() const {
  QN::Synchronized hold(raisedLock_);
  return raised_;
}

void FDSignalClient::ClearRaisedSignals() {
  QN::Synchronized hold(raisedLock_);
  raised_.clear();
}

}  // namespace OVCB
