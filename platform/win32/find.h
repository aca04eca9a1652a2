#pragma once
// Folder listing of the Win32 subset. A search takes a snapshot of the folder when it starts:
// "." and ".." first, then the entries sorted by name (UTF-16 units, ASCII case folded), so
// listings are stable. Left out: names that hold a backslash or are not valid UTF-8 (they
// could not be reached again) and objects that are neither regular files nor directories;
// symbolic links count as what they point to, dangling ones are left out.

#include "win32/base.h"
#include "win32/file.h"

// Only the attributes (FILE_ATTRIBUTE_DIRECTORY or FILE_ATTRIBUTE_NORMAL) and the name are
// filled; the other fields are zero.
struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};

// Pattern: a folder, a separator and a name pattern with '*' (any run of units) and '?' (one
// unit), matched case-sensitively; without a separator the current folder is searched.
// INVALID_HANDLE_VALUE with ERROR_PATH_NOT_FOUND for a folder that cannot be listed and
// ERROR_FILE_NOT_FOUND when nothing matches.
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data);
// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* data);
BOOL FindClose(HANDLE search);
