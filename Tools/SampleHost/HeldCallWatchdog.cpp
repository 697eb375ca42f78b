/*
 * Polls the gates of the simulated world on a thread of its own, which starts with the object and
 * ends with it. The thread's function holds a shared pointer to the world, so the world lives as
 * long as the polling needs it.
 */
#include "HeldCallWatchdog.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <QN/Exceptions.hpp>

namespace SampleHost {

namespace {

// How often the watchdog looks at the gates.
constexpr int32_t kLookEveryMs = 200;

void Watch(const std::shared_ptr<ServerSim::World>& world) {
  try {
    for (;;) {
      QN::Thread::Sleep(kLookEveryMs);
      const std::optional<std::string> gate = world->FindGateHoldingLongerThan(HeldCallWatchdog::kLimit);
      if (!gate) continue;
      std::fflush(stdout);
      std::fprintf(stderr,
                   "The run is stopped: the fault \"hold\" on %s has held a call for %lld s, and no waiting dialog "
                   "shows to let it go (hold only calls that wait behind the waiting dialog)\n",
                   gate->c_str(), static_cast<long long>(HeldCallWatchdog::kLimit.count() / 1000));
      std::fflush(stderr);
      // Runs no destructors, so the exit cannot wait on the thread stuck in the held call; as it
      // need not flush streams either, both are flushed above.
      std::_Exit(1);
    }
  } catch (const QN::InterruptedException&) {
    // Stopped by the destructor.
  }
}

}  // namespace

HeldCallWatchdog::HeldCallWatchdog(std::shared_ptr<ServerSim::World> world)
    : thread_(QN::RunnableTask::FromFunction([world = std::move(world)] { Watch(world); }),
              QN::UniString("held-call watchdog")) {
  thread_.Start();
}

HeldCallWatchdog::~HeldCallWatchdog() {
  thread_.Cancel();
  thread_.Join(/*interruptible=*/false);
}

}  // namespace SampleHost
