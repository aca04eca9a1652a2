#include "win32/regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win32 {

namespace {

int kind_error(const struct stat& info)
{
    if (S_ISREG(info.st_mode))
        return 0;
    return S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
}

} // namespace

int open_regular_file(const std::string& native_path, int flags)
{
    // Look before opening: the open alone of a FIFO releases a writer waiting on it, and that
    // of a device can act (a tape rewinds). A path that does not exist yet may be created.
    struct stat before {};
    if (::stat(native_path.c_str(), &before) == 0) {
        if (const int error = kind_error(before); error != 0) {
            errno = error;
            return -1;
        }
    } else if (errno != ENOENT || (flags & O_CREAT) == 0) {
        return -1;
    }
    int fd = -1;
    do {
        fd = ::open(native_path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    // Checked again on what was opened, against a swap after the look.
    struct stat info {};
    int error = 0;
    if (::fstat(fd, &info) != 0)
        error = errno;
    else
        error = kind_error(info);
    // Reads and writes of the regular file may block as usual.
    if (error == 0 && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        error = errno;
    if (error == 0)
        return fd;
    ::close(fd);
    errno = error;
    return -1;
}

} // namespace win32
