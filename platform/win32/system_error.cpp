/*
 * Translates errno values into the Win32 error codes the layer reports, and offers a variant that
 * also records the code as the thread's last error.
 */
#include "win32/system_error.h"

#include <cerrno>

namespace win32 {

DWORD error_from_errno(int error_number)
{
    switch (error_number) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    // EISDIR and ENXIO are what open_regular_file gives for a directory or another non-regular
    // object, so both read as access denied.
    case EISDIR:
    case ENXIO:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ELOOP:
        return ERROR_CANT_RESOLVE_FILENAME;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    // Any errno not listed becomes ERROR_GEN_FAILURE.
    default:
        return ERROR_GEN_FAILURE;
    }
}

HRESULT hresult_from_errno(int error_number)
{
    const DWORD code = error_from_errno(error_number);
    // Side effect for callers: ENOENT, for example, sets ERROR_FILE_NOT_FOUND here and returns
    // HRESULT_FROM_WIN32 of it.
    SetLastError(code);
    return HRESULT_FROM_WIN32(code);
}

} // namespace win32
