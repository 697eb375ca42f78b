/*
 * Answers network questions from the simulated world's current state. A probe passes the world's
 * admission step and then scans the tables under Read; a route lookup tries its own table and
 * falls back on that probe. All callers share one utility object without fields, and an atomic
 * switch can hide it.
 */
#include <Communication/OVUtility.hpp>

#include <atomic>
#include <optional>

#include <Communication/CommunicationException.hpp>
#include <QN/Exceptions.hpp>
#include <ServerSim/World.hpp>

namespace Communication {

bool OVUtilityImpl::IsReachable(const QN::UniString& address) const {
  auto world = ServerSim::World::Current();
  if (world->Admit(QN::UniString(), "Network.IsReachable", {address}).Proceed()) {
    QN_THROW(CommunicationException, "The network cannot be probed.");
  }
  return world->Read([&](const ServerSim::State& state) {
    // The unreachable mark is tested first, so it wins over a server that answers to the same
    // address.
    if (state.machine.unreachableAddresses.count(address) != 0) return false;
    for (const ServerSim::Server& server : state.servers) {
      if (server.AnswersTo(address)) return true;
    }
    return false;
  });
}

QN::UniString OVUtilityImpl::GetRouteEnd(const QN::UniString& address) const {
  auto world = ServerSim::World::Current();
  auto routed = world->Read([&](const ServerSim::State& state) -> std::optional<QN::UniString> {
    auto end = state.machine.routeEnds.find(address);
    if (end == state.machine.routeEnds.end()) return std::nullopt;
    return end->second;
  });
  // A table entry is returned without a probe, so a failure injected on the probe cannot affect
  // it.
  if (routed) return *routed;
  return IsReachable(address) ? address : QN::UniString();
}

namespace {

std::atomic<bool> answerEmpty{false};

}  // namespace

QN::CountedPtr<OVUtilityImpl> OVUtility::GetUtility() {
  static const QN::CountedPtr<OVUtilityImpl> utility(new OVUtilityImpl());
  if (answerEmpty.load()) return QN::CountedPtr<OVUtilityImpl>();
  return utility;
}

void OVUtility::SetEmptyForTesting(bool empty) { answerEmpty.store(empty); }

}  // namespace Communication
