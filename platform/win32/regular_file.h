#pragma once
// Opening a path only when it names a regular file, without ever blocking on the way.

#include <string>

namespace win32 {

// Opens the OS path with `flags` (O_CLOEXEC and O_NOCTTY added). What the path names
// (links followed) is looked at first, so a FIFO or device is never opened at all; the open
// itself does not block, and what it opened is checked again, so one swapped in between is
// closed at once. Gives a blocking descriptor, or -1 with errno set: EISDIR for a directory,
// ENXIO for any other object that is not a regular file.
int open_regular_file(const std::string& native_path, int flags);

} // namespace win32
