#pragma once

#include <cstdint>
#include <optional>

namespace QN {

// When a blocking wait gives up: never, or once the process clock (QN::Clock::SteadyMillis) reaches a time.
// Being clock time, a deadline moves with the test clock like every other timed wait.
//
//   Deadline::At(Clock::SteadyMillis() + timeoutMs)
//
// Thread rules: one thread at a time (a value type).
class Deadline {
 public:
  static Deadline Never() { return Deadline(std::nullopt); }
  static Deadline At(int64_t clockMs) { return Deadline(clockMs); }

  bool IsNever() const { return !clockMs_.has_value(); }
  // The clock milliseconds left (0 or less: the deadline has passed). REQUIRES: !IsNever().
  int64_t RemainingMs() const;

 private:
  explicit Deadline(std::optional<int64_t> clockMs) : clockMs_(clockMs) {}

  std::optional<int64_t> clockMs_;
};

}  // namespace QN
