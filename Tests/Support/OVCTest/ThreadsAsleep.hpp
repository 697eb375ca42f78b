#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace OVCTest {

// /proc/self/task/<thread>/status; empty when the thread has ended.
inline std::string ReadThreadStatus(const std::string& thread) {
  const int file = ::open(("/proc/self/task/" + thread + "/status").c_str(), O_RDONLY);
  if (file < 0) return std::string();
  char buffer[4096];
  const ssize_t length = ::read(file, buffer, sizeof buffer);
  ::close(file);
  return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

// The number after `field` in a status text; -1 when it is missing.
inline int64_t StatusNumber(const std::string& status, const std::string& field) {
  const size_t at = status.find("\n" + field + ":");
  return at == std::string::npos ? -1 : std::atoll(status.c_str() + at + field.size() + 2);
}

// The number of times thread `thread` of the process has left the processor, when it sleeps (waits, or is
// held at a gate); nothing when it does not. 'D' is a thread inside a disc write or a page fault: busy. A
// thread that ended meanwhile: look again.
inline std::optional<int64_t> SleepingSwitches(const std::string& thread) {
  const std::string status = ReadThreadStatus(thread);
  if (status.find("\nState:\tS") == std::string::npos) return std::nullopt;
  return StatusNumber(status, "voluntary_ctxt_switches") + StatusNumber(status, "nonvoluntary_ctxt_switches");
}

// Each other thread of the process with the number of times it has left the processor, when every one of
// them sleeps; nothing when one does not.
inline std::optional<std::map<std::string, int64_t>> SleepingThreads() {
  const std::string self = std::to_string(::syscall(SYS_gettid));
  std::map<std::string, int64_t> sleeping;
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return std::nullopt;
  bool asleep = true;
  while (const dirent* entry = ::readdir(tasks)) {
    const std::string thread = entry->d_name;
    if (thread[0] == '.' || thread == self) continue;
    const std::optional<int64_t> switches = SleepingSwitches(thread);
    asleep = asleep && switches.has_value();
    sleeping[thread] = switches.value_or(-1);
  }
  ::closedir(tasks);
  if (!asleep) return std::nullopt;
  return sleeping;
}

// Whether every thread of the process but the calling one sleeps, so that none is about to do anything
// before the clock moves. One look is not enough: a thread may be seen asleep on a lock this thread held
// for a moment while it looked (in the allocator, say), or have started another thread that the listing
// missed. So the threads are looked at twice: the same threads, each asleep both times and not run in
// between.
inline bool OtherThreadsAsleep() {
  const auto first = SleepingThreads();
  return first && SleepingThreads() == first;
}

// Whether thread `thread` of the process (its id as the system gives it, gettid) waits: asleep at two looks
// and not run in between, as OtherThreadsAsleep looks at every thread.
inline bool ThreadAsleep(int64_t thread) {
  const std::optional<int64_t> first = SleepingSwitches(std::to_string(thread));
  return first && SleepingSwitches(std::to_string(thread)) == first;
}

// How many threads the process runs now.
inline int CountThreads() {
  int count = 0;
  if (DIR* tasks = ::opendir("/proc/self/task")) {
    while (const dirent* entry = ::readdir(tasks)) count += entry->d_name[0] != '.';
    ::closedir(tasks);
  }
  return count;
}

}  // namespace OVCTest
