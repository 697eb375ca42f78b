#pragma once

#include <QN/BasicEvents.hpp>
#include <QN/TS/EventObserver.hpp>

namespace QN::TS {

// A thread-safe event source: observers attach and detach on any thread, and EnumerateObservers is safe while
// they do. Observers are called in attach order, without any lock held, so an observer may post, attach or
// detach from inside a notification.
//
// Thread rules: any thread. A copy has no observers.
class EventSource : public detail::BasicEventSource<EventObserver, EventSource> {};

}  // namespace QN::TS
