/*
 * Numbers weak-reference targets from 1, leaving 0 for references without one.
 */
#include <QN/WeakPtr.hpp>

namespace QN::detail {

uint64_t NewWeakIdentity() {
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace QN::detail
