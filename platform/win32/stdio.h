#pragma once
// The runtime's wide-path file open over the OS.

#include <cstdio>

// Opens a library path with mode "rb" (read) or "wb" (create or truncate, then write);
// "r" and "w" are taken as the same. Opening never blocks: anything that is not a regular
// file (a directory, FIFO, socket or device) is refused, as is a path holding U+0000 or
// an unknown mode. Returns null with errno set on failure. Close with fclose.
std::FILE* _wfopen(const char16_t* path, const char16_t* mode);
