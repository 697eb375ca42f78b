#include <QN/EventLinks.hpp>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <iterator>
#include <mutex>

#include <QN/Thread.hpp>

namespace QN::detail {

// Every field but `observer` is guarded by the process-wide event mutex (EventSync::mutex).
struct EventLink {
  void* observer;
  ObserverLinks* observerLinks;  // null once erased from the observer side
  SourceLinks* sourceLinks;      // null once erased from the source side
  // Being detached: no call enters any more, and the link stays listed on both sides until the calls through
  // it have left, so that every thread detaching it meanwhile finds it and waits too.
  bool detached = false;
  std::vector<uint64_t> callers;  // threads calling into the observer through this link

  // Erases the link from both sides (either may have let go already). The event mutex is held.
  void Unlink();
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

void Erase(std::vector<std::shared_ptr<EventLink>>& links, const EventLink* link) {
  links.erase(std::remove_if(links.begin(), links.end(), [link](const auto& l) { return l.get() == link; }),
              links.end());
}

// Marks a link detached (another thread may have marked it already: then this one waits as well) and waits
// until no other thread calls through it. The mutex is held on entry and exit.
void AwaitCalls(std::unique_lock<std::mutex>& lock, const std::shared_ptr<EventLink>& link) {
  link->detached = true;
  const uint64_t self = Thread::GetCurrentThreadId();
  Sync().changed.wait(lock, [&] {
    return std::all_of(link->callers.begin(), link->callers.end(), [self](uint64_t t) { return t == self; });
  });
}

// Detaches a link for good: waits for the calls through it on other threads, then erases it from both sides.
void Cut(std::unique_lock<std::mutex>& lock, const std::shared_ptr<EventLink>& link) {
  AwaitCalls(lock, link);
  link->Unlink();
}

void Enter(const std::shared_ptr<EventLink>& link) { link->callers.push_back(Thread::GetCurrentThreadId()); }

void Leave(const std::shared_ptr<EventLink>& link) {
  auto it = std::find(link->callers.begin(), link->callers.end(), Thread::GetCurrentThreadId());
  if (it != link->callers.end()) link->callers.erase(it);
  Sync().changed.notify_all();
}

}  // namespace

void EventLink::Unlink() {
  if (sourceLinks != nullptr) Erase(sourceLinks->links_, this);
  if (observerLinks != nullptr) Erase(observerLinks->links_, this);
  sourceLinks = nullptr;
  observerLinks = nullptr;
}

void ObserverLinks::DetachAll() {
  std::unique_lock<std::mutex> lock(Sync().mutex);
  while (!links_.empty()) {
    const std::shared_ptr<EventLink> link = links_.back();
    Cut(lock, link);
  }
}

SourceLinks::~SourceLinks() {
  std::lock_guard<std::mutex> lock(Sync().mutex);
  while (!links_.empty()) {
    const std::shared_ptr<EventLink> link = links_.back();
    link->detached = true;
    link->Unlink();
  }
}

void SourceLinks::Attach(void* observer, ObserverLinks& links) {
  std::lock_guard<std::mutex> lock(Sync().mutex);
  for (const auto& link : links_) {
    if (link->observer == observer && !link->detached) return;
  }
  auto link = std::make_shared<EventLink>(EventLink{observer, &links, this, false, {}});
  links_.push_back(link);
  links.links_.push_back(link);
}

void SourceLinks::Detach(const void* observer) {
  std::unique_lock<std::mutex> lock(Sync().mutex);
  // The attached link, and any link to the observer that another thread is detaching: both are waited for.
  std::vector<std::shared_ptr<EventLink>> found;
  std::copy_if(links_.begin(), links_.end(), std::back_inserter(found),
               [observer](const auto& l) { return l->observer == observer; });
  for (const auto& link : found) Cut(lock, link);
}

bool SourceLinks::IsAttached(const void* observer) const {
  std::lock_guard<std::mutex> lock(Sync().mutex);
  return std::any_of(links_.begin(), links_.end(),
                     [observer](const auto& l) { return l->observer == observer && !l->detached; });
}

size_t SourceLinks::GetCount() const {
  std::lock_guard<std::mutex> lock(Sync().mutex);
  return static_cast<size_t>(std::count_if(links_.begin(), links_.end(), [](const auto& l) { return !l->detached; }));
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
    const std::shared_ptr<EventLink> link = links_.front();
    const bool attached = !link->detached;  // an observer being detached meanwhile hears nothing more
    AwaitCalls(lock, link);
    // Still listed on both sides, so an observer destroyed meanwhile waits for this call; one whose detacher
    // finished while this thread waited is gone.
    if (attached && link->observerLinks != nullptr) {
      Enter(link);
      lock.unlock();
      try {
        sourceDestroyed(link->observer);
      } catch (...) {
        // A destruction notice cannot fail the source's destruction.
      }
      lock.lock();
      Leave(link);
    }
    link->Unlink();
  }
}

}  // namespace QN::detail
