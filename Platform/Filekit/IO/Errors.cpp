/*
 * Translates errno values into the library's own result codes: related errors share one code, and
 * any value not listed becomes IOFailure.
 */
#include <IO/Errors.hpp>

#include <cerrno>

namespace IO::Error {

int32_t FromErrno(int errnoValue) {
  switch (errnoValue) {
    case 0:
      return NoError;
    case ENOENT:
      return NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return AccessDenied;
    case EEXIST:
    case ENOTEMPTY:
      return AlreadyExists;
    case EISDIR:
    case ENOTDIR:
      return WrongEntryType;
    case ENAMETOOLONG:
    case ELOOP:
      return IllegalLocation;
    case EWOULDBLOCK:
      return InUse;
    case EMFILE:
    case ENFILE:
      return TooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
      return NoSpace;
    default:
      return IOFailure;
  }
}

// Relies on FromErrno to recognise a full disk or quota; EACCES, for example, comes out as
// IOFailure here, not AccessDenied.
int32_t FromFailedWrite(int errnoValue) { return FromErrno(errnoValue) == NoSpace ? NoSpace : IOFailure; }

}  // namespace IO::Error
