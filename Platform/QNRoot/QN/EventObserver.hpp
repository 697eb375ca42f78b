#pragma once

#include <QN/BasicEvents.hpp>

namespace QN {

class EventSource;

// Base of the observer interfaces of single-thread objects (dialogs, pop-ups, the cache register). An observer
// is attached to sources with EventSource::Attach; destroying it detaches it from all of them, and a source
// that is destroyed first tells it through SourceDestroyed. The first two virtual slots are the destructor and
// SourceDestroyed.
//
// Thread rules: bound to one thread (the thread of its sources; QN::TS::EventObserver is the any-thread
// form). A copy is attached nowhere.
class EventObserver : public detail::BasicEventObserver<EventSource> {};

}  // namespace QN
