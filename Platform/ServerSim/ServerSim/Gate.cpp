#include <ServerSim/Gate.hpp>

#include <QN/Synchronized.hpp>

namespace ServerSim {

// The waits are not interruptible: a held call stays held until the test opens its gate, also when its
// thread is cancelled meanwhile.

void Gate::Pass() {
  QN::Synchronized hold(lock_);
  ++arrivals_;
  changed_.NotifyAll();
  while (!open_) changed_.Wait(/*interruptible=*/false);
}

void Gate::Open() {
  QN::Synchronized hold(lock_);
  open_ = true;
  changed_.NotifyAll();
}

bool Gate::IsOpen() const {
  QN::Synchronized hold(lock_);
  return open_;
}

uint32_t Gate::GetArrivals() const {
  QN::Synchronized hold(lock_);
  return arrivals_;
}

void Gate::WaitForArrivals(uint32_t count) const {
  QN::Synchronized hold(lock_);
  while (arrivals_ < count) changed_.Wait(/*interruptible=*/false);
}

}  // namespace ServerSim
