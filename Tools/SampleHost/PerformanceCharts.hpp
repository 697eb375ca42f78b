#pragma once

#include <cstdio>

#include <ServerSim/World.hpp>

#include "HeadlessUser.hpp"
#include "ProjectListing.hpp"
#include "ProjectOpening.hpp"

namespace SampleHost {

// The administrator looks at the performance of the opening scene's server: the simulated server's performance
// log and the scene project's event log are given a demo day of rows (every five minutes over the last six hours,
// each row in the past), then the server-performance page's updater makes three passes as `login` and its
// performance data are drawn: each series as a time chart (chart-memory-<n>.png, chart-cpu-<n>.png,
// chart-actions-<n>.png, chart-transferred-<n>.png, chart-transaction-<n>.png) and the processor and memory pies
// (pies-<n>.png), written by `user` into its picture folder. Prints each series' point count.
//
// Thread rules: user-interface thread only.
void DrawPerformanceCharts(const OpeningScene& scene, const HostLogin& login, ServerSim::World& world,
                           HeadlessUser& user, std::FILE* out);

}  // namespace SampleHost
