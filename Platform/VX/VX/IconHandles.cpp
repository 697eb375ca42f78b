/*
 * Keeps one process-wide table from handle numbers to shared, immutable pixels, with a single lock
 * around the table and its counters. Creation validates the pixels and adds an entry; release
 * erases it, so a repeated release finds nothing and is not counted. Lookups hand out a shared
 * pointer, so pixels already fetched outlive the release of their handle.
 */
#include <VX/IconHandles.hpp>

#include <unordered_map>

#include <QN/Exceptions.hpp>
#include <QN/Lock.hpp>
#include <QN/Synchronized.hpp>

namespace VX {

namespace {

// Every live handle with its pixels. Never destroyed: icons may be released by static destructors.
class HandleTable {
 public:
  IconHandle Add(std::shared_ptr<const IconPixels> pixels) {
    QN::Synchronized hold(lock_);
    // Incrementing before use makes the first handle 1, which leaves 0 free to mean no handle.
    const IconHandle handle = ++lastHandle_;
    live_.emplace(handle, std::move(pixels));
    ++counts_.created;
    return handle;
  }
  bool Remove(IconHandle handle) {
    QN::Synchronized hold(lock_);
    if (live_.erase(handle) == 0) return false;
    ++counts_.released;
    return true;
  }
  std::shared_ptr<const IconPixels> Find(IconHandle handle) {
    QN::Synchronized hold(lock_);
    auto found = live_.find(handle);
    return found != live_.end() ? found->second : nullptr;
  }
  Testing::IconHandleCounts GetCounts() {
    QN::Synchronized hold(lock_);
    return counts_;
  }

 private:
  QN::Lock lock_;
  IconHandle lastHandle_ QN_GUARDED_BY(lock_) = 0;
  std::unordered_map<IconHandle, std::shared_ptr<const IconPixels>> live_ QN_GUARDED_BY(lock_);
  Testing::IconHandleCounts counts_ QN_GUARDED_BY(lock_);
};

HandleTable& Table() {
  static HandleTable* table = new HandleTable;
  return *table;
}

}  // namespace

IconHandle CreateIconHandle(IconPixels pixels) {
  // The signs are tested first because the casts would hide them: -1 x -1 as size_t wraps to 1 and
  // would match a single word.
  if (pixels.width < 0 || pixels.height < 0 ||
      pixels.argb.size() != static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height)) {
    QN_THROW(QN::IllegalArgumentException, "The icon's pixels do not match its size.");
  }
  return Table().Add(std::make_shared<const IconPixels>(std::move(pixels)));
}

bool ReleaseIconHandle(const Icon& icon) { return icon.GetHandle() != 0 && Table().Remove(icon.GetHandle()); }

std::shared_ptr<const IconPixels> GetIconPixels(IconHandle handle) { return Table().Find(handle); }

}  // namespace VX

namespace VX::Testing {

IconHandleCounts GetIconHandleCounts() { return Table().GetCounts(); }

}  // namespace VX::Testing
