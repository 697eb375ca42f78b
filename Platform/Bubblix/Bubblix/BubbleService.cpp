/*
 * Keeps the bubbles being shown and a first-in, first-out queue of responses, both under the
 * service's own lock. PushResponse wakes threads waiting in TakeResponse. Apart from that, a
 * process-wide list under a second lock records each service from construction to destruction,
 * which is what Find searches.
 */
#include <Bubblix/BubbleService.hpp>

#include <algorithm>

#include <QN/Synchronized.hpp>

namespace {

// The live services, newest last. Never destroyed: services may live in static objects.
struct Registry {
  QN::Lock lock;
  std::vector<BubbleService*> services QN_GUARDED_BY(lock);
};

Registry& LiveServices() {
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

BubbleService::BubbleService(const QN::UniString& name) : name_(name) {
  Registry& registry = LiveServices();
  QN::Synchronized hold(registry.lock);
  registry.services.push_back(this);
}

BubbleService::~BubbleService() {
  Registry& registry = LiveServices();
  QN::Synchronized hold(registry.lock);
  std::erase(registry.services, this);
}

void BubbleService::Show(BubbleRef bubble) {
  QN::Synchronized hold(lock_);
  if (std::find(shown_.begin(), shown_.end(), bubble) == shown_.end()) shown_.push_back(std::move(bubble));
}

void BubbleService::Remove(BubbleRef bubble) {
  QN::Synchronized hold(lock_);
  std::erase(shown_, bubble);
}

std::vector<BubbleService::BubbleRef> BubbleService::GetShown() const {
  QN::Synchronized hold(lock_);
  return shown_;
}

void BubbleService::PushResponse(const Response& response) {
  QN::Synchronized hold(lock_);
  // Removal and queuing happen under one hold of the lock, so whoever takes this response finds
  // the bubble already gone from GetShown.
  if (response.type == 0) std::erase(shown_, response.bubble);
  responses_.push_back(response);
  arrived_.NotifyAll();
}

bool BubbleService::TakeResponse(Response& response, int64_t waitMs) {
  QN::Synchronized hold(lock_);
  if (responses_.empty() && waitMs > 0) arrived_.WaitFor(waitMs);
  // The queue decides, not the way the wait ended: another thread may have taken the response
  // first.
  if (responses_.empty()) return false;
  response = std::move(responses_.front());
  responses_.pop_front();
  return true;
}

BubbleService* BubbleService::Find(const QN::UniString& name) {
  Registry& registry = LiveServices();
  QN::Synchronized hold(registry.lock);
  // Searching from the back lets a newer service hide an older one of the same name until it is
  // destroyed.
  auto found = std::find_if(registry.services.rbegin(), registry.services.rend(),
                            [&name](const BubbleService* service) { return service->GetName() == name; });
  return found != registry.services.rend() ? *found : nullptr;
}
