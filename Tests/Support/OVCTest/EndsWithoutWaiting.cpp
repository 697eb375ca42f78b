/*
 * Runs a call through std::async and gives it ten seconds before calling `unblock` every 20 ms
 * until it ends.
 */
#include <OVCTest/EndsWithoutWaiting.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <utility>

namespace OVCTest {

bool EndsWithoutWaiting(std::function<void()> call, const std::function<void()>& unblock) {
  std::future<void> done = std::async(std::launch::async, std::move(call));
  if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return true;
  while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) unblock();
  return false;
}

void OpenWriteSide(const std::filesystem::path& path) {
  // With O_NONBLOCK, opening a FIFO that has no reader fails at once instead of blocking here.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd >= 0) ::close(fd);
}

}  // namespace OVCTest
