#pragma once

#include <cstddef>
#include <functional>

#include <QN/EventLinks.hpp>

namespace QN::detail {

// The common form of QN::EventObserver and QN::TS::EventObserver: virtual slots destructor, SourceDestroyed.
template <typename Source>
class BasicEventObserver {
 public:
  virtual ~BasicEventObserver() = default;
  // The source is being destroyed; it has already detached this observer. Does nothing by default.
  virtual void SourceDestroyed(Source&) {}

 protected:
  BasicEventObserver() = default;
  BasicEventObserver(const BasicEventObserver&) {}
  BasicEventObserver& operator=(const BasicEventObserver&) { return *this; }
  // Detaches from every source and waits until notifications running on other threads have left.
  void DetachFromAllSources() { links_.DetachAll(); }

 private:
  template <typename, typename>
  friend class BasicEventSource;
  ObserverLinks links_;
};

// The common form of QN::EventSource and QN::TS::EventSource; `Source` is the derived class, the type that
// SourceDestroyed names. Virtual slot: the destructor. Attach and Detach are not virtual, so that a source's
// own typed Attach and Detach (taking its observer interface) stand in front of them without hiding an
// overridable slot.
template <typename Observer, typename Source>
class BasicEventSource {
 public:
  BasicEventSource() = default;
  BasicEventSource(const BasicEventSource&) {}
  BasicEventSource& operator=(const BasicEventSource&) { return *this; }
  virtual ~BasicEventSource() {
    links_.DetachAll(
        [this](void* observer) { static_cast<Observer*>(observer)->SourceDestroyed(static_cast<Source&>(*this)); });
  }

  void Attach(Observer& observer) { links_.Attach(&observer, observer.links_); }
  void Detach(Observer& observer) { links_.Detach(&observer); }
  bool IsAttached(const Observer& observer) const { return links_.IsAttached(&observer); }
  size_t GetObserverCount() const { return links_.GetCount(); }

  void EnumerateObservers(const std::function<void(Observer&)>& visit) const {
    links_.Enumerate([&visit](void* observer) { visit(*static_cast<Observer*>(observer)); });
  }
  // Calls `notify` with each attached observer that is a `Typed`.
  template <typename Typed, typename Notify>
  void NotifyObservers(Notify notify) const {
    EnumerateObservers([&notify](Observer& observer) {
      if (auto* typed = dynamic_cast<Typed*>(&observer)) notify(*typed);
    });
  }

 private:
  SourceLinks links_;
};

}  // namespace QN::detail
