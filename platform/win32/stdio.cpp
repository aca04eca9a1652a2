#include "win32/stdio.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "win32/native_path.h"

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
    const std::optional<bool> writing = mode == nullptr ? std::nullopt : parse_mode(mode);
    const std::optional<std::string> native = win32::to_native_path(path);
    if (!writing || !native) {
        errno = EINVAL;
        return nullptr;
    }
    // O_NONBLOCK keeps a FIFO without a peer from blocking the open; it is cleared again
    // once the object is known to be a regular file.
    const int flags = (*writing ? O_WRONLY | O_CREAT : O_RDONLY) | O_NONBLOCK | O_CLOEXEC;
    const int fd = ::open(native->c_str(), flags, 0666);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return nullptr;
    }
    // Truncate only after the type check, so no other kind of object is touched.
    if (::fcntl(fd, F_SETFL, 0) != 0 || (*writing && ::ftruncate(fd, 0) != 0)) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, *writing ? "wb" : "rb");
    if (file == nullptr) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
    }
    return file;
}
