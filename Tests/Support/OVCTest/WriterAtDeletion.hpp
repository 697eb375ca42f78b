#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <IO/SystemCalls.hpp>
#include <QN/String.hpp>

namespace OVCTest {

// While it lives, the file library's deletions of files named `fileName` (in any folder) meet another
// process that writes that file under its folder's inter-process lock (the named semaphore `lockOf` gives for
// the folder): when that lock is free at the moment of the deletion, the other writer takes it, puts a file
// with `content` in place (written beside it, then renamed over it, as a save replaces a file) and gives the
// lock back. The deletion then goes on. So a deletion that runs outside the lock removes the other writer's
// file, and one under the lock leaves it nothing to lose. The other calls go to the system.
//
// Thread rules: one thread at a time (the thread that deletes). Each object restores the one installed before it.
class WriterAtDeletion : public IO::SystemCalls {
 public:
  using LockOf = QN::String (*)(const std::filesystem::path& folder);

  WriterAtDeletion(std::string fileName, LockOf lockOf, std::string content);
  ~WriterAtDeletion() override;
  WriterAtDeletion(const WriterAtDeletion&) = delete;
  WriterAtDeletion& operator=(const WriterAtDeletion&) = delete;

  int Unlink(const char* path) override;

  // Per deletion of such a file, in order: whether the lock was free then (and the other writer wrote).
  const std::vector<bool>& LockFreeAtDeletion() const { return lockFreeAtDeletion_; }
  const std::string& Content() const { return content_; }

 private:
  const std::string fileName_;
  const LockOf lockOf_;
  const std::string content_;
  std::vector<bool> lockFreeAtDeletion_;
  IO::SystemCalls* previous_;
};

}  // namespace OVCTest
