#pragma once

#include <filesystem>
#include <functional>

namespace OVCTest {

// Runs `call` on a thread of its own and waits a bounded time for it to end. A call still running then waits on
// something it must never wait on (a FIFO, another's lock): `unblock` is run until the call ends, so that the
// test fails instead of hanging, and the result is false.
bool EndsWithoutWaiting(std::function<void()> call, const std::function<void()>& unblock);

// Lets a reader blocked in the open of the FIFO at `path` go on: opens its write side and closes it again.
void OpenWriteSide(const std::filesystem::path& path);

}  // namespace OVCTest
