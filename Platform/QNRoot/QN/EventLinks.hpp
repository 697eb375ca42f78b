#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace QN::detail {

struct EventLink;

// The observer side of the links between event sources and observers (QN::EventObserver and
// QN::TS::EventObserver hold one).
class ObserverLinks {
 public:
  ObserverLinks() = default;
  ~ObserverLinks() { DetachAll(); }
  // Detaches from every source, waiting for calls into the observer that run on other threads (also when
  // another thread is detaching it from a source at that moment).
  void DetachAll();
  ObserverLinks(const ObserverLinks&) = delete;
  ObserverLinks& operator=(const ObserverLinks&) = delete;

 private:
  friend class SourceLinks;
  friend struct EventLink;
  std::vector<std::shared_ptr<EventLink>> links_;  // guarded by the process-wide event mutex
};

// The source side: the attached observers, in attach order. All links of the process share one mutex, so
// observers may attach, detach and be destroyed on any thread while a source enumerates them: an observer is
// never called after its detachment returned, and detaching (or destroying) an observer waits for a call into
// it that runs on another thread, also when other threads detach or destroy it at the same time. Calls into
// observers run without the mutex held; an observer may attach, detach or destroy itself or others from inside
// a call.
//
// `Observer` pointers are passed as void*; the typed sources cast them back.
class SourceLinks {
 public:
  SourceLinks() = default;
  ~SourceLinks();
  SourceLinks(const SourceLinks&) = delete;
  SourceLinks& operator=(const SourceLinks&) = delete;

  // Attaching an attached observer again does nothing. Attach, IsAttached and GetCount pass over an observer
  // that another thread is detaching at the moment.
  void Attach(void* observer, ObserverLinks& links);
  void Detach(const void* observer);
  bool IsAttached(const void* observer) const;
  size_t GetCount() const;
  // Calls `visit` for each observer attached when the enumeration began and still attached when its turn comes.
  void Enumerate(const std::function<void(void*)>& visit) const;
  // For the source's destructor: detaches every observer, calling `sourceDestroyed` for each first.
  void DetachAll(const std::function<void(void*)>& sourceDestroyed);

 private:
  friend struct EventLink;
  std::vector<std::shared_ptr<EventLink>> links_;  // guarded by the process-wide event mutex
};

}  // namespace QN::detail
