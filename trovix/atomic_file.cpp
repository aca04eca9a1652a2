#include "trovix/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "win32/native_path.h"

namespace trovix {

namespace {

std::atomic<_intern::atomic_file_fault> pending_fault{_intern::atomic_file_fault::none};

_intern::atomic_file_fault take_fault() noexcept
{
    return pending_fault.exchange(_intern::atomic_file_fault::none);
}

std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a write to `path` reaches: symbolic links are followed to their final target,
// which may not exist yet. Refused: a link loop, an existing target that is no regular file.
std::optional<std::string> resolve_target(std::string path, struct stat& info, bool& exists)
{
    for (int hops = 0; hops < 40; ++hops) {
        if (::lstat(path.c_str(), &info) != 0) {
            exists = false;
            if (errno != ENOENT)
                return std::nullopt;
            return path;
        }
        if (!S_ISLNK(info.st_mode)) {
            exists = true;
            if (!S_ISREG(info.st_mode))
                return std::nullopt;
            return path;
        }
        std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= link.size())
            return std::nullopt;
        link.resize(static_cast<std::size_t>(length));
        path = link.front() == '/' ? link : folder_of(path) + "/" + link;
    }
    return std::nullopt;
}

// The target's name as far as it fits into a temporary's name of at most NAME_MAX bytes
// beside the `extra` bytes; cut between characters, not inside one.
std::string name_part(const std::string& target, std::size_t extra)
{
    std::string name = name_of(target);
    if (name.size() + extra <= NAME_MAX)
        return name;
    std::size_t length = NAME_MAX - extra;
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80)
        --length;
    name.resize(length);
    return name;
}

// Creates a new file beside the target with a random name; the mode is subject to umask.
int create_temporary(const std::string& target, std::string& name)
{
    std::random_device random;
    static constexpr char digits[] = "0123456789abcdef";
    constexpr std::size_t suffix_length = 12;
    // "." name "." suffix ".tmp"
    const std::string base = name_part(target, suffix_length + 6);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix;
        for (std::size_t i = 0; i < suffix_length; ++i)
            suffix += digits[random() % 16];
        name = folder_of(target) + "/." + base + "." + suffix + ".tmp";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

void _intern::inject_atomic_file_fault(atomic_file_fault fault) noexcept
{
    pending_fault = fault;
}

atomic_file::atomic_file(std::u16string_view target)
{
    const _intern::atomic_file_fault fault = take_fault();
    const std::optional<std::string> native = win32::to_native_path(target);
    if (!native || native->empty() || native->back() == '/' ||
        fault == _intern::atomic_file_fault::open)
        return;
    struct stat info {};
    bool exists = false;
    const std::optional<std::string> resolved = resolve_target(*native, info, exists);
    if (!resolved || (exists && ::access(resolved->c_str(), W_OK) != 0))
        return;

    std::string temporary;
    const int fd = create_temporary(*resolved, temporary);
    if (fd < 0)
        return;
    if (exists) {
        // Keep who may read the file; the owner only where we are allowed to keep it.
        const bool kept = ::fchmod(fd, info.st_mode & 07777) == 0;
        const bool owner_kept = ::fchown(fd, info.st_uid, info.st_gid) == 0;
        static_cast<void>(owner_kept);
        if (!kept) {
            ::close(fd);
            ::unlink(temporary.c_str());
            return;
        }
    }
    int write_fd = fd;
    if (fault == _intern::atomic_file_fault::disk_full) {
        ::close(fd);
        write_fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    }
    file_ = write_fd < 0 ? nullptr : ::fdopen(write_fd, "wb");
    if (file_ == nullptr) {
        if (write_fd >= 0)
            ::close(write_fd);
        ::unlink(temporary.c_str());
        return;
    }
    target_ = *resolved;
    temporary_ = std::move(temporary);
    fail_rename_ = fault == _intern::atomic_file_fault::rename;
}

atomic_file::~atomic_file()
{
    discard();
}

bool atomic_file::commit() noexcept
{
    if (file_ == nullptr)
        return false;
    std::FILE* file = file_;
    file_ = nullptr;
    bool ok = std::fflush(file) == 0 && std::ferror(file) == 0;
    ok = ::fsync(::fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    ok = ok && !fail_rename_;
    if (ok && ::rename(temporary_.c_str(), target_.c_str()) == 0) {
        temporary_.clear();
        return true;
    }
    discard();
    return false;
}

void atomic_file::discard() noexcept
{
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

} // namespace trovix
