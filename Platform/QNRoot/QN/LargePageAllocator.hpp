#pragma once

#include <cstddef>
#include <memory>

namespace QN {

// Memory for large buffers that are filled soon after they are made (the sort keys and entries of a log index of
// a million lines): a block of at least kLargePageBytes is mapped on its own, aligned to that size, and the system
// is asked to back it with large pages, so that filling it takes one page fault per 2 MiB instead of one per
// 4 KiB. Where the system has no large pages the block works as any other. Smaller blocks come from operator new.
//
// Thread rules: any thread.
inline constexpr size_t kLargePageBytes = size_t{2} << 20;

// A block of `bytes`, aligned to kLargePageBytes; throws std::bad_alloc when the system has no memory for it.
// REQUIRES: bytes >= kLargePageBytes.
void* AllocateLargePages(size_t bytes);
// REQUIRES: `data` and `bytes` as given to and answered by AllocateLargePages.
void FreeLargePages(void* data, size_t bytes) noexcept;

// A standard allocator that takes blocks of kLargePageBytes or more from AllocateLargePages.
template <typename T>
class LargePageAllocator {
 public:
  using value_type = T;

  LargePageAllocator() = default;
  template <typename U>
  LargePageAllocator(const LargePageAllocator<U>&) noexcept {}  // NOLINT: rebinding, as allocators convert

  T* allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes >= kLargePageBytes) return static_cast<T*>(AllocateLargePages(bytes));
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* data, size_t n) noexcept {
    const size_t bytes = n * sizeof(T);
    if (bytes >= kLargePageBytes) {
      FreeLargePages(data, bytes);
    } else {
      std::allocator<T>().deallocate(data, n);
    }
  }

  template <typename U>
  bool operator==(const LargePageAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace QN
