#include <QN/EventLinks.hpp>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include <QN/Thread.hpp>

namespace QN::detail {

// Every field but `observer` is guarded by the process-wide event mutex (EventSync::mutex).
struct EventLink {
  void* observer;
  ObserverLinks* observerLinks;  // null once the observer side let go
  SourceLinks* sourceLinks;      // null once the source side let go
  bool detached = false;
  std::vector<uint64_t> callers;  // threads calling into the observer through this link
};

namespace {

// `mutex` guards the links of every source and observer; `changed` tells a cutting thread that a call through
// a link ended.
struct EventSync {
  std::mutex mutex;
  std::condition_variable changed;
};

// Never destroyed: sources and observers may outlive static destruction.
EventSync& Sync() {
  static EventSync* sync = new EventSync;
  return *sync;
}

void Erase(std::vector<std::shared_ptr<EventLink>>& links, const std::shared_ptr<EventLink>& link) {
  links.erase(std::remove(links.begin(), links.end(), link), links.end());
}

// Marks a link detached and waits until no other thread calls through it. The mutex is held on entry and exit.
void Cut(std::unique_lock<std::mutex>& lock, const std::shared_ptr<EventLink>& link) {
  link->detached = true;
  const uint64_t self = Thread::GetCurrentThreadId();
  Sync().changed.wait(lock, [&] {
    return std::all_of(link->callers.begin(), link->callers.end(), [self](uint64_t t) { return t == self; });
  });
}

void Enter(const std::shared_ptr<EventLink>& link) { link->callers.push_back(Thread::GetCurrentThreadId()); }

void Leave(const std::shared_ptr<EventLink>& link) {
  auto it = std::find(link->callers.begin(), link->callers.end(), Thread::GetCurrentThreadId());
  if (it != link->callers.end()) link->callers.erase(it);
  Sync().changed.notify_all();
}

}  // namespace

void ObserverLinks::DetachAll() {
  std::unique_lock<std::mutex> lock(Sync().mutex);
  while (!links_.empty()) {
    std::shared_ptr<EventLink> link = links_.back();
    if (link->sourceLinks != nullptr) Erase(link->sourceLinks->links_, link);
    link->sourceLinks = nullptr;
    Cut(lock, link);
    Erase(links_, link);  // a source's DetachAll may have done so while this thread waited
    link->observerLinks = nullptr;
  }
}

SourceLinks::~SourceLinks() {
  std::lock_guard<std::mutex> lock(Sync().mutex);
  for (const auto& link : links_) {
    if (link->observerLinks != nullptr) Erase(link->observerLinks->links_, link);
    link->observerLinks = nullptr;
    link->sourceLinks = nullptr;
    link->detached = true;
  }
}

void SourceLinks::Attach(void* observer, ObserverLinks& links) {
  std::lock_guard<std::mutex> lock(Sync().mutex);
  for (const auto& link : links_) {
    if (link->observer == observer) return;
  }
  auto link = std::make_shared<EventLink>(EventLink{observer, &links, this, false, {}});
  links_.push_back(link);
  links.links_.push_back(link);
}

void SourceLinks::Detach(const void* observer) {
  std::unique_lock<std::mutex> lock(Sync().mutex);
  auto it = std::find_if(links_.begin(), links_.end(), [observer](const auto& l) { return l->observer == observer; });
  if (it == links_.end()) return;
  std::shared_ptr<EventLink> link = *it;
  links_.erase(it);
  link->sourceLinks = nullptr;
  if (link->observerLinks != nullptr) Erase(link->observerLinks->links_, link);
  link->observerLinks = nullptr;
  Cut(lock, link);
}

bool SourceLinks::IsAttached(const void* observer) const {
  std::lock_guard<std::mutex> lock(Sync().mutex);
  return std::any_of(links_.begin(), links_.end(), [observer](const auto& l) { return l->observer == observer; });
}

size_t SourceLinks::GetCount() const {
  std::lock_guard<std::mutex> lock(Sync().mutex);
  return links_.size();
}

void SourceLinks::Enumerate(const std::function<void(void*)>& visit) const {
  std::vector<std::shared_ptr<EventLink>> snapshot;
  {
    std::lock_guard<std::mutex> lock(Sync().mutex);
    snapshot = links_;
  }
  for (const auto& link : snapshot) {
    {
      std::lock_guard<std::mutex> lock(Sync().mutex);
      if (link->detached) continue;
      Enter(link);
    }
    try {
      visit(link->observer);
    } catch (...) {
      std::lock_guard<std::mutex> lock(Sync().mutex);
      Leave(link);
      throw;
    }
    std::lock_guard<std::mutex> lock(Sync().mutex);
    Leave(link);
  }
}

void SourceLinks::DetachAll(const std::function<void(void*)>& sourceDestroyed) {
  std::unique_lock<std::mutex> lock(Sync().mutex);
  while (!links_.empty()) {
    std::shared_ptr<EventLink> link = links_.front();
    links_.erase(links_.begin());
    link->sourceLinks = nullptr;
    // Still listed on the observer side, so an observer destroyed meanwhile waits for this call.
    Cut(lock, link);
    Enter(link);
    lock.unlock();
    try {
      sourceDestroyed(link->observer);
    } catch (...) {
      // A destruction notice cannot fail the source's destruction.
    }
    lock.lock();
    Leave(link);
    if (link->observerLinks != nullptr) Erase(link->observerLinks->links_, link);
    link->observerLinks = nullptr;
  }
}

}  // namespace QN::detail
