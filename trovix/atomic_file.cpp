#include "trovix/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <map>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "trovix/descriptor.h"
#include "trovix/folder_lock.h"
#include "trovix/os_path.h"
#include "trovix/temporary_name.h"
#include "win32/native_path.h"

namespace trovix {

namespace {

std::atomic<_intern::atomic_file_fault> pending_fault{_intern::atomic_file_fault::none};

_intern::atomic_file_fault take_fault() noexcept
{
    return pending_fault.exchange(_intern::atomic_file_fault::none);
}

// The file a write to `path` reaches: symbolic links are followed to their final target.
// Refused: a link loop, an existing target that is no regular file, a link whose target
// does not exist (a planted link must not make a save create a file elsewhere).
// `error` tells why a target was refused.
std::optional<std::string> resolve_target(std::string path, struct stat& info, bool& exists,
                                          int& error)
{
    for (int hops = 0; hops < 40; ++hops) {
        if (::lstat(path.c_str(), &info) != 0) {
            exists = false;
            error = errno;
            if (errno != ENOENT || hops != 0)
                return std::nullopt;
            return path;
        }
        if (!S_ISLNK(info.st_mode)) {
            exists = true;
            if (!S_ISREG(info.st_mode)) {
                error = S_ISDIR(info.st_mode) ? EISDIR : ENXIO; // as open_regular_file
                return std::nullopt;
            }
            return path;
        }
        std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= link.size()) {
            error = length < 0 ? errno : EINVAL;
            return std::nullopt;
        }
        link.resize(static_cast<std::size_t>(length));
        path = link.front() == '/' ? link : folder_of(path) + "/" + link;
    }
    error = ELOOP;
    return std::nullopt;
}

// Creates a new file beside the target with a random name; the mode is subject to umask.
int create_temporary(const std::string& target, std::string& name)
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::uint64_t bits = (std::uint64_t{random()} << 32) | random();
        name = folder_of(target) + "/" + temporary_name(target, bits);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// 0 when the file or folder at `path` was synced, else the error.
int sync_path(const std::string& path, int flags) noexcept
{
    const descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags));
    if (fd.get() < 0)
        return errno;
    return ::fsync(fd.get()) == 0 ? 0 : errno;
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
    if (!native || native->empty() || native->back() == '/') {
        error_ = native && !native->empty() && native->back() == '/' ? EISDIR : EINVAL;
        return;
    }
    if (fault == _intern::atomic_file_fault::open) {
        error_ = EACCES;
        return;
    }
    struct stat info {};
    bool exists = false;
    const std::optional<std::string> resolved = resolve_target(*native, info, exists, error_);
    if (!resolved)
        return;
    // Read-only is decided by the permission bits: root may write any file, but a file
    // without a write bit is one the user meant to keep.
    if (exists && ((info.st_mode & 0222) == 0 || ::access(resolved->c_str(), W_OK) != 0)) {
        error_ = EACCES;
        return;
    }

    // Taken before the temporary exists, so that no clean-up lists it unlocked.
    std::shared_ptr<const shared_folder_lock> lock = share_folder_lock(folder_of(*resolved));
    std::string temporary;
    const int fd = create_temporary(*resolved, temporary);
    if (fd < 0) {
        error_ = errno;
        return;
    }
    error_ = 0;
    if (exists) {
        // Keep who may read the file; the owner only where we are allowed to keep it.
        const bool kept = ::fchmod(fd, info.st_mode & 07777) == 0;
        error_ = kept ? 0 : errno;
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
        error_ = errno;
        if (write_fd >= 0)
            ::close(write_fd);
        ::unlink(temporary.c_str());
        return;
    }
    target_ = *resolved;
    folder_ = folder_of(target_);
    temporary_ = std::move(temporary);
    lock_ = std::move(lock);
    fail_sync_ = fault == _intern::atomic_file_fault::sync;
    fail_rename_ = fault == _intern::atomic_file_fault::rename;
    crash_ = fault == _intern::atomic_file_fault::crash;
}

atomic_file::~atomic_file()
{
    discard();
}

bool atomic_file::commit() noexcept
{
    return close_temporary(true) && rename_into_place() && sync_folder(folder_);
}

bool atomic_file::finish() noexcept
{
    return close_temporary(false);
}

bool atomic_file::rename_into_place() noexcept
{
    if (!finished_)
        return fail(error_ != 0 ? error_ : EIO);
    if (fail_rename_)
        return fail(EACCES);
    if (crash_) {
        temporary_.clear(); // left behind, as by a process killed here
        return fail(EIO);
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        return fail(errno);
    temporary_.clear();
    lock_.reset();
    finished_ = false;
    return true;
}

bool atomic_file::close_temporary(bool sync) noexcept
{
    if (file_ == nullptr)
        return false;
    std::FILE* file = file_;
    file_ = nullptr;
    errno = 0;
    bool ok = std::fflush(file) == 0 && std::ferror(file) == 0;
    if (sync)
        ok = ok && !fail_sync_ && ::fsync(::fileno(file)) == 0;
    const int error = errno != 0 ? errno : EIO;
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        return fail(error_ != 0 ? error_ : error);
    finished_ = true;
    return true;
}

bool atomic_file::sync_temporary() const noexcept
{
    return finished_ && !fail_sync_ && sync_path(temporary_, O_NOFOLLOW) == 0;
}

bool atomic_file::fail(int error) noexcept
{
    error_ = error;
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
    lock_.reset();
    finished_ = false;
}

std::vector<bool> sync_finished(std::span<atomic_file* const> files)
{
    // A file system sync writes everything at once, where a sync per file would wait for
    // the disk once per file. Where it fails, the sync of each file tells which ones are
    // safe. An injected sync fault stands for a failing file system sync.
    const bool fault = std::any_of(files.begin(), files.end(),
                                   [](const atomic_file* file) { return file->fail_sync_; });
    std::unordered_map<std::string, bool> folder_synced;
    std::map<dev_t, bool> device_synced;
    std::vector<bool> durable(files.size(), false);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const atomic_file& file = *files[i];
        if (!file.finished_)
            continue;
        auto [folder, fresh] = folder_synced.try_emplace(file.folder_, false);
        if (fresh && !fault) {
            const descriptor fd(::open(file.folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            struct stat info {};
            if (fd.get() >= 0 && ::fstat(fd.get(), &info) == 0) {
                auto [device, first] = device_synced.try_emplace(info.st_dev, false);
                if (first)
                    device->second = ::syncfs(fd.get()) == 0;
                folder->second = device->second;
            }
        }
        durable[i] = folder->second || file.sync_temporary();
    }
    return durable;
}

std::optional<std::string> written_file(const std::string& path)
{
    struct stat info {};
    bool exists = false;
    int error = 0;
    return resolve_target(path, info, exists, error);
}

bool sync_folder(const std::string& folder) noexcept
{
    // Some file systems cannot sync a folder; their renames are as durable as they get.
    const int error = sync_path(folder, O_DIRECTORY);
    return error == 0 || error == EINVAL || error == ENOTSUP || error == EROFS;
}

} // namespace trovix
