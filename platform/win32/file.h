#pragma once
// Files and directories of the Win32 subset: opening for a look at what a path names,
// creating directories and deleting files. Paths go to the OS through win32/native_path.h.

#include "win32/base.h"
#include "win32/handle.h"

struct SECURITY_ATTRIBUTES;

constexpr DWORD MAX_PATH = 260;

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;

constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000u;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct BY_HANDLE_FILE_INFORMATION {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD dwVolumeSerialNumber;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD nNumberOfLinks;
    DWORD nFileIndexHigh;
    DWORD nFileIndexLow;
};

// Opens an existing regular file, or a directory with FILE_FLAG_BACKUP_SEMANTICS, for
// reading. Only GENERIC_READ with OPEN_EXISTING is supported. Never blocks: anything that
// is neither a regular file nor a directory (FIFO, socket, device) is refused with
// ERROR_ACCESS_DENIED. Symbolic links are followed. INVALID_HANDLE_VALUE on failure.
HANDLE CreateFileW(LPCWSTR file_name, DWORD desired_access, DWORD share_mode,
                   SECURITY_ATTRIBUTES* security, DWORD creation_disposition,
                   DWORD flags_and_attributes, HANDLE template_file);

// Attributes (FILE_ATTRIBUTE_DIRECTORY or FILE_ATTRIBUTE_NORMAL), times, size, link count
// and file index of an open file.
BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* information);

// One directory; the parent must exist. ERROR_ALREADY_EXISTS when the name is taken.
BOOL CreateDirectoryW(LPCWSTR path, SECURITY_ATTRIBUTES* security);

// Removes a file (a symbolic link itself, not its target); directories are refused.
BOOL DeleteFileW(LPCWSTR path);
