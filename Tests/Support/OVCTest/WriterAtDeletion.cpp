/*
 * Steps in just before an unlink to play a second process that saves the same file, recording
 * whether the lock was free.
 */
#include <OVCTest/WriterAtDeletion.hpp>

#include <utility>

#include <OVCTest/FileText.hpp>
#include <QN/NamedSemaphore.hpp>

namespace OVCTest {

WriterAtDeletion::WriterAtDeletion(std::string fileName, LockOf lockOf, std::string content)
    : fileName_(std::move(fileName)),
      lockOf_(lockOf),
      content_(std::move(content)),
      previous_(IO::SystemCalls::Install(this)) {}

WriterAtDeletion::~WriterAtDeletion() { IO::SystemCalls::Install(previous_); }

int WriterAtDeletion::Unlink(const char* path) {
  const std::filesystem::path file(path);
  if (file.filename() == fileName_) {
    QN::NamedSemaphore lock(lockOf_(file.parent_path()));
    // Tries without waiting: a wait here would never end when the deleting thread itself holds the
    // lock.
    const bool free = lock.Acquire(0);
    lockFreeAtDeletion_.push_back(free);
    if (free) {
      const std::filesystem::path written = file.parent_path() / (fileName_ + ".other");
      WriteFileText(written, content_);
      std::filesystem::rename(written, file);
    }
  }
  return IO::SystemCalls::Unlink(path);
}

}  // namespace OVCTest
