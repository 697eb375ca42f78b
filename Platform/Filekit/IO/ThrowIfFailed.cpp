/*
 * Turns a failure status into an exception, built as a local object so its id can be set before
 * the throw.
 */
#include <IO/ThrowIfFailed.hpp>

#include <IO/Errors.hpp>
#include <QN/Exceptions.hpp>

namespace IO {

void ThrowIfFailed(int32_t status, const char* what, const Location& location) {
  if (status == Error::NoError) return;
  QN::IOException failure(QN::UniString(what) + QN::UniString(u": ") + LocationToPath(location), __FILE__, __LINE__);
  failure.SetID(status);
  throw failure;
}

}  // namespace IO
