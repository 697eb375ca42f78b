#include <OVCB/Identified.hpp>

#include <atomic>
#include <unordered_set>

#include <QN/Lock.hpp>
#include <QN/Synchronized.hpp>
#include <QN/ThreadAnnotations.hpp>

namespace OVCB {

namespace {

std::atomic<uint64_t> nextIdentity{1};
QN::Lock liveLock;
std::unordered_set<uint64_t> live QN_GUARDED_BY(liveLock);

uint64_t Register() {
  uint64_t identity = nextIdentity.fetch_add(1);
  QN::Synchronized hold(liveLock);
  live.insert(identity);
  return identity;
}

}  // namespace

Identified::Identified() : identity_(Register()) {}

Identified::Identified(const Identified&) : identity_(Register()) {}

Identified& Identified::operator=(const Identified&) { return *this; }

Identified::~Identified() { ToDestroy(); }

void Identified::ToDestroy() {
  QN::Synchronized hold(liveLock);
  live.erase(identity_);
}

bool Identified::InstanceExist(uint64_t identity) {
  QN::Synchronized hold(liveLock);
  return live.count(identity) != 0;
}

}  // namespace OVCB
