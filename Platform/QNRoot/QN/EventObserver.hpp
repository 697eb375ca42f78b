#pragma once

#include <QN/BasicEvents.hpp>

namespace QN {

class EventSource;

// Base of the observer interfaces of single-thread objects (dialogs, pop-ups, the cache register). An observer
// is attached to sources with EventSource::Attach; destroying it detaches it from all of them, and a source
// that is destroyed first tells it through SourceDestroyed. The first two virtual slots are the destructor and
// SourceDestroyed.
//
// Thread rules: used on one thread with its sources (see QN::TS::EventObserver for the thread-safe form).
// A copy is attached nowhere.
class EventObserver : public detail::BasicEventObserver<EventSource> {};

}  // namespace QN
