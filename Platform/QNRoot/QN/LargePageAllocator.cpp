#include "QN/LargePageAllocator.hpp"

#include <sys/mman.h>

#include <cstdint>

namespace QN {

namespace {

size_t RoundUp(size_t bytes) { return (bytes + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes; }

}  // namespace

void* AllocateLargePages(size_t bytes) {
  const size_t size = RoundUp(bytes);
  // A mapping one large page longer holds an aligned block; the parts before and after it go back at once.
  const size_t mapped = size + kLargePageBytes;
  void* made = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (made == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<uintptr_t>(made);
  const uintptr_t aligned = (start + kLargePageBytes - 1) / kLargePageBytes * kLargePageBytes;
  if (aligned > start) ::munmap(made, aligned - start);
  const uintptr_t end = start + mapped;
  if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
#ifdef MADV_HUGEPAGE
  // Only advice: a system that refuses it still gives working memory.
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(aligned);
}

void FreeLargePages(void* data, size_t bytes) noexcept { ::munmap(data, RoundUp(bytes)); }

}  // namespace QN
