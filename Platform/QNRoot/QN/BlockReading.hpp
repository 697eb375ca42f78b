#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace QN {

// Reads `size` bytes whose number came from the input itself into `bytes`, through `readExactly(data, n)`
// (which returns 0 or a non-zero status, or throws). The buffer grows in steps of at most 64 KiB or the
// bytes already read, whichever is larger, so a forged size costs no more memory than about twice the
// bytes the input really held. Returns 0, or the first non-zero status of `readExactly`.
template <typename ReadExactly>
int32_t ReadBlockGrowing(std::vector<std::byte>& bytes, uint64_t size, ReadExactly readExactly) {
  constexpr uint64_t kStep = 64 * 1024;
  bytes.clear();
  while (bytes.size() < size) {
    size_t have = bytes.size();
    auto step = static_cast<size_t>(std::min(size - have, std::max<uint64_t>(kStep, have)));
    bytes.resize(have + step);
    int32_t status = readExactly(bytes.data() + have, step);
    if (status != 0) return status;
  }
  return 0;
}

}  // namespace QN
