#pragma once

#include <cstddef>
#include <cstdint>

// The base library's allocator entry points. BMAllocatePtr throws QN::OutOfMemoryException when no memory
// can be had, so callers never see a null block. Thread-safe.
void* BMAllocatePtr(size_t size);
void BMKillPtr(void* block);

namespace QN::Testing {
// Makes the allocation after the next `allowed` ones fail (and every later one), until cleared with -1.
void FailAllocationsAfter(int64_t allowed);
}  // namespace QN::Testing
