/*
 * Starts a child process with its output redirected, then blocks until it ends.
 */
#include "BenchTool.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

bool bench::RunTool(std::vector<std::string> arguments, const std::string& output) {
  std::vector<char*> argv;
  // The pointers refer to the strings in `arguments`, which must stay unchanged until the spawn.
  for (auto& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  // A signal may interrupt the wait, which is then repeated.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A tool killed by a signal counts as failed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
