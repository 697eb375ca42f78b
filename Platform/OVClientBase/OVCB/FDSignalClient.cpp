#include <OVCB/FDSignalClient.hpp>

#include <QN/Synchronized.hpp>

namespace OVCB {

FDSignalClient::FDSignalClient(const IO::Location& projectLocation) : location_(projectLocation) {}

FDSignalClient::~FDSignalClient() = default;

IO::Location FDSignalClient::GetOrvaneLocation() const {
  QN::Synchronized hold(lock_);
  return location_;
}

void FDSignalClient::SetOrvaneLocation(const IO::Location& projectLocation) {
  QN::Synchronized hold(lock_);
  location_ = projectLocation;
}

void FDSignalClient::RaiseInternalSignal(SignalId signal, const QN::UniString& text) {
  {
    QN::Synchronized hold(lock_);
    raised_.push_back({signal, text});
  }
  Deliver(signal, text);
}

std::vector<FDSignalClient::RaisedSignal> FDSignalClient::GetRaisedSignals() const {
  QN::Synchronized hold(lock_);
  return raised_;
}

void FDSignalClient::ClearRaisedSignals() {
  QN::Synchronized hold(lock_);
  raised_.clear();
}

void FDSignalClient::Deliver(SignalId signal, const QN::UniString& text) {
  NotifyObservers<FDSignalClientObserver>(
      [&](FDSignalClientObserver& observer) { observer.PrimarySignalReceived(signal, text); });
}

}  // namespace OVCB
