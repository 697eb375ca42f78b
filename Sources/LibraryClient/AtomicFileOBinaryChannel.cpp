/*
 * Hands each block straight to the atomic writer and turns a nonzero result into an exception.
 */
#include "LibraryClient/AtomicFileOBinaryChannel.hpp"

#include <QN/Exceptions.hpp>

namespace OVC {

void AtomicFileOBinaryChannel::Write(const void* data, size_t size) {
  if (writer_.Write(data, size) != 0) QN_THROW(QN::IOException, "The downloaded file cannot be written.");
}

}  // namespace OVC
