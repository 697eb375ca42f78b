#include "ProjectAccess/CachedProjectInfoObserver.hpp"

namespace OVC {

void CachedProjectInfoObserver::ContentWrittenToDisc(const CachedProjectInfo*) {}

void CachedProjectInfoObserver::SendContentWrittenToDisc(const CachedProjectInfo* descriptor) const {
  NotifyObservers<CachedProjectInfoObserver>(
      [descriptor](CachedProjectInfoObserver& observer) { observer.ContentWrittenToDisc(descriptor); });
}

// Never destroyed (see the header): a static observer's destructor may still detach from it at exit.
CachedProjectInfoObserver& CachedProjectInfoObserver::mSingleton = *new CachedProjectInfoObserver();
CachedProjectInfoObserver& cachedProjectInfoObserver = CachedProjectInfoObserver::mSingleton;

}  // namespace OVC
