#pragma once
// Opening a path only when it names a regular file, without ever blocking on the way.

#include <string>

namespace win32 {

// Opens the OS path with `flags` (O_CLOEXEC and O_NOCTTY added). The open itself does not
// block, so a FIFO or device never hangs the caller; anything but a regular file is closed
// again. Gives a blocking descriptor, or -1 with errno set: EISDIR for a directory, ENXIO
// for any other object that is not a regular file.
int open_regular_file(const std::string& native_path, int flags);

} // namespace win32
