/*
 * Takes the writes that did not fit in the target's window, and keeps the closed state that writes
 * and Flush check first.
 */
#include <QN/OChannelX.hpp>

#include <QN/ChannelStatus.hpp>
#include <QN/Exceptions.hpp>

namespace QN {

void OChannelX::WriteOutsideWindow(const void* data, size_t size) {
  CheckOpen();
  target_.Write(data, size);
}

void OChannelX::Flush() {
  CheckOpen();
  target_.Flush();
}

void OChannelX::Close() {
  if (closed_) return;
  // Set before the target closes, so that if closing throws, later writes still fail and a second
  // Close does nothing.
  closed_ = true;
  target_.Close();
}

void OChannelX::CheckOpen() const {
  if (closed_) throw IOException("The channel is closed.", __FILE__, __LINE__, ChannelStatus::Closed);
}

}  // namespace QN
