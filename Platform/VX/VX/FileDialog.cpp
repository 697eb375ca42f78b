#include <VX/FileDialog.hpp>

#include <VX/EventLoop.hpp>
#include <VX/Testing/Hooks.hpp>
#include <VX/UIThread.hpp>

namespace VX {

bool FileDialog::Invoke() {
  RequireUIThread("FileDialog::Invoke");
  EventLoop::Pump();
  selected_ = Testing::Hooks::FileDialogShown(*this);
  return !selected_.empty();
}

IO::Location FileDialog::GetSelectedFile(short index) const {
  if (index < 0 || static_cast<size_t>(index) >= selected_.size()) return IO::Location();
  return selected_[static_cast<size_t>(index)];
}

}  // namespace VX
