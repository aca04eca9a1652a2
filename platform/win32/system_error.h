#pragma once
// Maps an errno value of a failed POSIX call to the Win32 error code the layers report.

#include "win32/base.h"

constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_GEN_FAILURE = 31;
// Symbolic links that lead round in a circle (or too many of them in a row).
constexpr DWORD ERROR_CANT_RESOLVE_FILENAME = 1921;

namespace win32 {

// ENOENT -> ERROR_FILE_NOT_FOUND, ENOTDIR -> ERROR_PATH_NOT_FOUND, EACCES/EPERM/EROFS ->
// ERROR_ACCESS_DENIED, EEXIST -> ERROR_ALREADY_EXISTS, ...; ERROR_GEN_FAILURE otherwise.
DWORD error_from_errno(int error_number);

// Sets the calling thread's last error from errno and gives it back as an HRESULT.
HRESULT hresult_from_errno(int error_number);

} // namespace win32
