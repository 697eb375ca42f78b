/*
 * Translates failure kinds to and from their text names through one shared table, so both
 * directions stay in step.
 */
#include <ServerSim/Failure.hpp>

#include <array>
#include <cstring>
#include <utility>

namespace ServerSim {

namespace {

// The size must equal the number of entries: a larger one would add null names, which strcmp
// cannot take.
constexpr std::array<std::pair<FailureKind, const char*>, 13> kNames{{
    {FailureKind::None, "none"},
    {FailureKind::Unreachable, "unreachable"},
    {FailureKind::Refused, "refused"},
    {FailureKind::AuthenticationFailed, "authentication"},
    {FailureKind::IncompatibleVersion, "incompatible-version"},
    {FailureKind::AlreadyExists, "already-exists"},
    {FailureKind::InUse, "in-use"},
    {FailureKind::NotFound, "not-found"},
    {FailureKind::Validator, "validator"},
    {FailureKind::Generic, "generic"},
    {FailureKind::ConnectionLost, "connection"},
    {FailureKind::ForcedOffline, "forced-offline"},
    {FailureKind::SendRefused, "send-refused"},
}};

}  // namespace

const char* GetFailureKindName(FailureKind kind) {
  for (const auto& [k, name] : kNames) {
    if (k == kind) return name;
  }
  return "none";
}

FailureKind ParseFailureKind(const char* name) {
  for (const auto& [k, text] : kNames) {
    // The comparison is exact, so "Refused" does not find "refused".
    if (std::strcmp(text, name) == 0) return k;
  }
  // An unknown name and "none" give the same result.
  return FailureKind::None;
}

}  // namespace ServerSim
