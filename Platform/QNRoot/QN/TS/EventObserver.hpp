#pragma once

#include <QN/BasicEvents.hpp>

namespace QN::TS {

class EventSource;

// Base of the observer interfaces of objects whose work runs on worker threads (messaging, project discovery,
// project members). Like QN::EventObserver, but an observer may be attached, detached and destroyed on any
// thread while a source notifies on another: detaching or destroying it waits until a notification running
// on another thread has left it, and no notification reaches it afterwards. The first two virtual slots are
// the destructor and SourceDestroyed.
//
// Thread rules: any thread. A copy is attached nowhere. REQUIRES: an observer that can be notified on another
// thread while it is destroyed calls DetachFromAllSources() first thing in its own destructor, before its
// members go (the base destructor runs too late for that); and it is not destroyed by a thread that a
// notification in progress waits for (it would wait for itself).
class EventObserver : public detail::BasicEventObserver<EventSource> {};

}  // namespace QN::TS
