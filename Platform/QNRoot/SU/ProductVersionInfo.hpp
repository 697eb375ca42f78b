#pragma once

#include <cstdint>

namespace SU {

// The version of the host product the library runs in: its major and minor numbers (14.0 unless a test sets
// others).
//
// Thread rules: any thread.
class ProductVersionInfo {
 public:
  static uint32_t GetVersionNum1();
  static uint32_t GetVersionNum2();

  // Test hooks.
  static void SetVersionForTesting(uint32_t major, uint32_t minor);
  static void ResetForTesting();
};

}  // namespace SU
