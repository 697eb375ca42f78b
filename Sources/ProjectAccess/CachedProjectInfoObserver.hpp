#pragma once

#include <QN/EventObserver.hpp>
#include <QN/EventSource.hpp>

namespace OVC {

class CachedProjectInfo;

// Told when a cache descriptor was written, so that every in-process copy of the same cache folder can follow
// it. One instance, mSingleton (also reachable as OVC::cachedProjectInfoObserver), is the process-wide
// broadcast: the project register and every connection manager attach to it, and every descriptor write ends
// with one SendContentWrittenToDisc on it, also after a failed write (its alert told the user; the copies stay
// equal to the writer). An observer compares the descriptor's cache folder with its own before copying it.
//
// The broadcast object is never destroyed: observers built and destroyed at any time of the process, static
// ones included, can always detach from it.
//
// Thread rules: user-interface thread only. Observers are called synchronously, in the order they attached.
class CachedProjectInfoObserver : public QN::EventObserver, public QN::EventSource {
 public:
  CachedProjectInfoObserver() = default;
  ~CachedProjectInfoObserver() override = default;

  // The descriptor just written (or whose write failed after its alert). Does nothing by default.
  virtual void ContentWrittenToDisc(const CachedProjectInfo* descriptor);

  void Attach(CachedProjectInfoObserver& observer) { QN::EventSource::Attach(observer); }
  void Detach(CachedProjectInfoObserver& observer) { QN::EventSource::Detach(observer); }
  // Calls ContentWrittenToDisc of every attached observer.
  void SendContentWrittenToDisc(const CachedProjectInfo* descriptor) const;

  static CachedProjectInfoObserver& mSingleton;
};

// The process-wide broadcast of descriptor writes: CachedProjectInfoObserver::mSingleton.
extern CachedProjectInfoObserver& cachedProjectInfoObserver;

}  // namespace OVC
