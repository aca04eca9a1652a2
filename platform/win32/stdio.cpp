/*
 * Implements _wfopen: the mode and path are checked and converted, open_regular_file opens only
 * regular files, a file opened for writing is then truncated, and the descriptor is wrapped in a
 * FILE.
 */
#include "win32/stdio.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

#include "win32/native_path.h"
#include "win32/regular_file.h"

namespace {

std::optional<bool> parse_mode(std::u16string_view mode)
{
    if (mode == u"rb" || mode == u"r")
        return false;
    if (mode == u"wb" || mode == u"w")
        return true;
    return std::nullopt;
}

} // namespace

std::FILE* _wfopen(const char16_t* path, const char16_t* mode)
{
    // A null or unknown mode and a path that to_native_path refuses both end as EINVAL.
    const std::optional<bool> writing = mode == nullptr ? std::nullopt : parse_mode(mode);
    const std::optional<std::string> native = win32::to_native_path(path);
    if (!writing || !native) {
        errno = EINVAL;
        return nullptr;
    }
    // Writing opens with O_CREAT but not O_TRUNC; truncation follows below.
    const int fd = win32::open_regular_file(*native, *writing ? O_WRONLY | O_CREAT : O_RDONLY);
    if (fd < 0)
        return nullptr;
    // Truncate only after the type check, so no other kind of object is touched.
    if (*writing && ::ftruncate(fd, 0) != 0) {
        // close may change errno, so the cause is saved and restored.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, *writing ? "wb" : "rb");
    // The descriptor is closed here so a failed fdopen leaks nothing.
    if (file == nullptr) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
    }
    return file;
}
