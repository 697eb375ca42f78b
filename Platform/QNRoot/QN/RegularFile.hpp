#pragma once

#include <cerrno>

namespace QN {

// Whether an open goes through a symbolic link at the file's own name.
enum class LinkAtName { Follow, Refuse };

// Opens the file at `path` for reading without ever waiting on what stands at its name: the open does not
// block (O_NONBLOCK), and the status of the opened descriptor (fstat) must tell a regular file, so that a FIFO,
// a socket or a device planted at a file's name in a folder another program may write into is refused at once
// instead of holding the reader for good. A refused entry is logged, naming the path. The descriptor returned
// reads as usual (blocking again) and is closed on exec; the caller closes it.
//
// Returns the descriptor, or -1 with errno set: the open's own error (ENOENT when nothing is there, ELOOP for a
// symbolic link at the name under LinkAtName::Refuse), EISDIR for a folder, kNotARegularFile for any other
// entry that is not a regular file.
//
// Thread rules: any thread.
int OpenRegularFile(const char* path, LinkAtName links);
// As OpenRegularFile for `path` relative to the folder open as `folder` (openat(2); AT_FDCWD for a path as
// OpenRegularFile takes it): the folder's own path is not gone through again.
int OpenRegularFileAt(int folder, const char* path, LinkAtName links);

// The errno of OpenRegularFile for a FIFO, a socket or a device.
inline constexpr int kNotARegularFile = ENXIO;

}  // namespace QN
