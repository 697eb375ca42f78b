/*
 * Shows a file dialog by asking the test hooks for an answer, and keeps the chosen locations until
 * the next Invoke replaces them.
 */
#include <VX/FileDialog.hpp>

#include <QN/ThreadChecker.hpp>
#include <VX/EventLoop.hpp>
#include <VX/Testing/Hooks.hpp>

namespace VX {

bool FileDialog::Invoke() {
  QN_CHECK_USER_INTERFACE_THREAD();
  EventLoop::Pump();
  selected_ = Testing::Hooks::FileDialogShown(*this);
  return !selected_.empty();
}

IO::Location FileDialog::GetSelectedFile(short index) const {
  if (index < 0 || static_cast<size_t>(index) >= selected_.size()) return IO::Location();
  return selected_[static_cast<size_t>(index)];
}

}  // namespace VX
