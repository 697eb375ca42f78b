#pragma once

#include <cstdint>

// Result codes of the file library. 0 is success; every other value is an error. The two codes that
// callers test by value keep their fixed numbers: a missing entry and an entry held open elsewhere.
namespace IO::Error {

inline constexpr int32_t NoError = 0;
// The file or folder does not exist.
inline constexpr int32_t NotFound = static_cast<int32_t>(0x81010302u);
// Another open (in this or another process) holds the file, so it cannot be deleted.
inline constexpr int32_t InUse = static_cast<int32_t>(0x81010202u);
inline constexpr int32_t AccessDenied = static_cast<int32_t>(0x81010201u);
inline constexpr int32_t AlreadyExists = static_cast<int32_t>(0x81010303u);
// The entry exists but is of the other kind (a folder where a file was expected, or the reverse).
inline constexpr int32_t WrongEntryType = static_cast<int32_t>(0x81010304u);
// The location is not legal, or is not a path on this file system.
inline constexpr int32_t IllegalLocation = static_cast<int32_t>(0x81010101u);
// A name is empty, "." or "..", or holds a path separator or a zero character.
inline constexpr int32_t IllegalName = static_cast<int32_t>(0x81010102u);
inline constexpr int32_t NotOpen = static_cast<int32_t>(0x81010401u);
inline constexpr int32_t WrongOpenMode = static_cast<int32_t>(0x81010402u);
// A read, write, flush or rename failed; the previous content of the target is intact.
inline constexpr int32_t IOFailure = static_cast<int32_t>(0x81010501u);
// A write, flush or new entry found no room: the disk is full, or the user's quota on it is spent. As with
// IOFailure, the previous content of the target is intact.
inline constexpr int32_t NoSpace = static_cast<int32_t>(0x81010504u);
inline constexpr int32_t EndOfData = static_cast<int32_t>(0x81010502u);
// The process, or the system, has no descriptor left for one more open file or folder: nothing is wrong with
// the file itself.
inline constexpr int32_t TooManyOpenFiles = static_cast<int32_t>(0x81010503u);
// A visitor asked to stop an enumeration.
inline constexpr int32_t Cancelled = static_cast<int32_t>(0x81010601u);
inline constexpr int32_t Unsupported = static_cast<int32_t>(0x81010602u);

// The code for an errno value of a failed system call.
int32_t FromErrno(int errnoValue);
// The code for a write, flush or close that failed with `errnoValue`: NoSpace for a full disk or quota, else
// IOFailure.
int32_t FromFailedWrite(int errnoValue);

}  // namespace IO::Error
