#include <SU/ProductVersionInfo.hpp>

#include <atomic>

namespace SU {

namespace {

constexpr uint32_t kMajor = 14;
constexpr uint32_t kMinor = 0;

// Both numbers in one word, so a reader never sees the major of one setting with the minor of another.
std::atomic<uint64_t> version{(uint64_t{kMajor} << 32) | kMinor};

}  // namespace

uint32_t ProductVersionInfo::GetVersionNum1() { return static_cast<uint32_t>(version.load() >> 32); }

uint32_t ProductVersionInfo::GetVersionNum2() { return static_cast<uint32_t>(version.load()); }

void ProductVersionInfo::SetVersionForTesting(uint32_t major, uint32_t minor) {
  version.store((uint64_t{major} << 32) | minor);
}

void ProductVersionInfo::ResetForTesting() { SetVersionForTesting(kMajor, kMinor); }

}  // namespace SU
