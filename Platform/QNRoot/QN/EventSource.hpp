#pragma once

#include <QN/BasicEvents.hpp>
#include <QN/EventObserver.hpp>
#include <QN/NonThreadSafeClass.hpp>

namespace QN {

// A source of events for observers of the single-thread event mechanism. Derived sources offer typed
// Attach/Detach for their observer interface and notify with NotifyObservers. Observers are called in the
// order they were attached; one attached during a notification is called from the next one on, one detached
// during it is not called any more. Destroying the source calls SourceDestroyed of each observer still
// attached.
//
// Thread rules: bound to one thread (a NonThreadSafeClass, on the thread of its observers). A copy has no
// observers.
class EventSource : public NonThreadSafeClass, public detail::BasicEventSource<EventObserver, EventSource> {};

}  // namespace QN
