#include <ServerSim/Gate.hpp>

namespace ServerSim {

void Gate::Pass() {
  std::unique_lock lock(mutex_);
  ++arrivals_;
  changed_.notify_all();
  changed_.wait(lock, [this] { return open_; });
}

void Gate::Open() {
  std::lock_guard lock(mutex_);
  open_ = true;
  changed_.notify_all();
}

bool Gate::IsOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

uint32_t Gate::GetArrivals() const {
  std::lock_guard lock(mutex_);
  return arrivals_;
}

void Gate::WaitForArrivals(uint32_t count) const {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this, count] { return arrivals_ >= count; });
}

}  // namespace ServerSim
