#include <OVCB/Identified.hpp>

#include <atomic>
#include <mutex>
#include <unordered_set>

namespace OVCB {

namespace {

std::atomic<uint64_t> nextIdentity{1};
std::mutex liveMutex;
std::unordered_set<uint64_t> live;  // guarded by liveMutex

uint64_t Register() {
  uint64_t identity = nextIdentity.fetch_add(1);
  std::lock_guard lock(liveMutex);
  live.insert(identity);
  return identity;
}

}  // namespace

Identified::Identified() : identity_(Register()) {}

Identified::Identified(const Identified&) : identity_(Register()) {}

Identified& Identified::operator=(const Identified&) { return *this; }

Identified::~Identified() { ToDestroy(); }

void Identified::ToDestroy() {
  std::lock_guard lock(liveMutex);
  live.erase(identity_);
}

bool Identified::InstanceExist(uint64_t identity) {
  std::lock_guard lock(liveMutex);
  return live.count(identity) != 0;
}

}  // namespace OVCB
