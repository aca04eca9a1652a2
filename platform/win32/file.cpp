/*
 * Implements the file functions of the Win32 subset over POSIX calls. Each path first passes
 * native_path, which sets the last error for a refused or empty name. An opened file becomes a
 * file_object that owns its descriptor and is registered through open_handle;
 * GetFileInformationByHandle finds it again with find_handle_as and reads it with fstat. Each
 * failure sets the last error, taken from errno through error_from_errno or given as a fixed code.
 */
#include "win32/file.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "win32/native_path.h"
#include "win32/system_error.h"

namespace {

// Closes its descriptor in the destructor; CreateFileW creates it with make_shared and passes it
// to open_handle.
class file_object : public win32::kernel_object {
public:
    explicit file_object(int descriptor) : descriptor_(descriptor) {}
    ~file_object() override { ::close(descriptor_); }
    int descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

void fail(DWORD code)
{
    SetLastError(code);
}

void fail_errno()
{
    SetLastError(win32::error_from_errno(errno));
}

// The OS form of a path; nullopt, with the last error set, for a refused or empty one.
std::optional<std::string> native_path(LPCWSTR path)
{
    auto native = win32::to_native_path(path);
    if (!native)
        fail(ERROR_INVALID_NAME);
    else if (native->empty())
        fail(ERROR_PATH_NOT_FOUND);
    else
        return native;
    return std::nullopt;
}

// A directory passes only with FILE_FLAG_BACKUP_SEMANTICS; FIFOs, sockets, devices and a directory
// without the flag are all refused.
bool is_openable(const struct stat& st, DWORD flags)
{
    return S_ISREG(st.st_mode) || (S_ISDIR(st.st_mode) && (flags & FILE_FLAG_BACKUP_SEMANTICS));
}

// 100 ns units since 1601-01-01.
FILETIME filetime_from_unix(std::int64_t seconds, long nanoseconds)
{
    // For seconds 0 and nanoseconds 0 this gives 11644473600 × 10^7 = 116444736000000000 ticks; a
    // time early enough to make ticks negative is clamped to 0.
    constexpr std::int64_t seconds_1601_to_1970 = 11644473600;
    const std::int64_t ticks = (seconds + seconds_1601_to_1970) * 10000000 + nanoseconds / 100;
    const auto value = static_cast<std::uint64_t>(ticks < 0 ? 0 : ticks);
    return FILETIME{DWORD(value & 0xFFFFFFFFu), DWORD(value >> 32)};
}

} // namespace

HANDLE CreateFileW(LPCWSTR file_name, DWORD desired_access, DWORD, SECURITY_ATTRIBUTES*,
                   DWORD creation_disposition, DWORD flags_and_attributes, HANDLE)
{
    // Only an access of 0 or GENERIC_READ passes, so any write request fails before the path is
    // looked at; share mode, security and template are ignored.
    if ((desired_access & ~GENERIC_READ) != 0 || creation_disposition != OPEN_EXISTING) {
        fail(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const auto native = native_path(file_name);
    if (!native)
        return INVALID_HANDLE_VALUE;
    // Look before opening, so that not even the open of a device or FIFO happens; the
    // check after the open catches a swap in between.
    struct stat st {};
    if (::stat(native->c_str(), &st) != 0) {
        fail_errno();
        return INVALID_HANDLE_VALUE;
    }
    if (!is_openable(st, flags_and_attributes)) {
        fail(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // A directory is only described, never read: opened as a path, it needs no read
    // permission, so a folder that may be passed but not listed still counts as one.
    const int descriptor =
        ::open(native->c_str(), S_ISDIR(st.st_mode) ? O_PATH | O_DIRECTORY | O_CLOEXEC
                                                    : O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // The O_NONBLOCK and O_NOCTTY flags above matter only if the path was swapped for a FIFO or
    // terminal after the stat: the open then returns at once and takes no controlling terminal,
    // and the check below refuses it.
    if (descriptor < 0) {
        fail_errno();
        return INVALID_HANDLE_VALUE;
    }
    // The object owns the descriptor before the checks below, so each of their failing returns
    // closes it through the destructor.
    auto object = std::make_shared<file_object>(descriptor);
    if (::fstat(descriptor, &st) != 0) {
        fail_errno();
        return INVALID_HANDLE_VALUE;
    }
    if (!is_openable(st, flags_and_attributes)) {
        fail(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return win32::open_handle(std::move(object));
}

BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* information)
{
    if (information == nullptr) {
        fail(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto object = win32::find_handle_as<file_object>(file);
    if (!object) {
        fail(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    struct stat st {};
    if (::fstat(object->descriptor(), &st) != 0) {
        fail_errno();
        return FALSE;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    const auto index = static_cast<std::uint64_t>(st.st_ino);
    BY_HANDLE_FILE_INFORMATION result{};
    result.dwFileAttributes =
        S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    // Linux keeps no creation time in struct stat; the last change is the closest.
    result.ftCreationTime = filetime_from_unix(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    result.ftLastAccessTime = filetime_from_unix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    result.ftLastWriteTime = filetime_from_unix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    // Keeps the low 32 bits of the device number, while the inode is split in full across the two
    // index fields.
    result.dwVolumeSerialNumber = DWORD(st.st_dev);
    result.nFileSizeHigh = DWORD(size >> 32);
    result.nFileSizeLow = DWORD(size & 0xFFFFFFFFu);
    result.nNumberOfLinks = DWORD(st.st_nlink);
    result.nFileIndexHigh = DWORD(index >> 32);
    result.nFileIndexLow = DWORD(index & 0xFFFFFFFFu);
    *information = result;
    return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR path, SECURITY_ATTRIBUTES*)
{
    const auto native = native_path(path);
    if (!native)
        return FALSE;
    // Mode 0777 is reduced by the process umask. ENOENT here means a missing parent, so it is
    // reported as ERROR_PATH_NOT_FOUND instead of going through the general errno mapping.
    if (::mkdir(native->c_str(), 0777) != 0) {
        fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : win32::error_from_errno(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR path)
{
    const auto native = native_path(path);
    if (!native)
        return FALSE;
    struct stat st {};
    // lstat rather than stat, so a symbolic link to a directory is unlinked itself; only a real
    // directory reaches the refusal.
    if (::lstat(native->c_str(), &st) != 0) {
        fail_errno();
        return FALSE;
    }
    if (S_ISDIR(st.st_mode)) {
        fail(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (::unlink(native->c_str()) != 0) {
        fail_errno();
        return FALSE;
    }
    return TRUE;
}
