/*
 * Wraps malloc and free, turning a null block into an exception, with an atomic countdown that
 * makes allocations fail on demand.
 */
#include <QN/Memory.hpp>

#include <atomic>
#include <cstdlib>

#include <QN/Exceptions.hpp>

namespace {
std::atomic<int64_t> allocationsLeft{-1};
}

void* BMAllocatePtr(size_t size) {
  int64_t left = allocationsLeft.load();
  // A failed exchange reloads `left`. From 2, two calls pass and the third sees 0; a negative
  // count is left alone.
  while (left > 0 && !allocationsLeft.compare_exchange_weak(left, left - 1)) {
  }
  void* block = left == 0 ? nullptr : std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) QN_THROW(QN::OutOfMemoryException, "Out of memory.");
  return block;
}

void BMKillPtr(void* block) { std::free(block); }

void QN::Testing::FailAllocationsAfter(int64_t allowed) { allocationsLeft.store(allowed); }
