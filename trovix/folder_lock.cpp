#include "trovix/folder_lock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <compare>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

#include "trovix/descriptor.h"

namespace trovix {

class shared_folder_lock {
public:
    explicit shared_folder_lock(const std::string& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    int fd() const noexcept { return fd_.get(); }

private:
    descriptor fd_; // closing it ends the lock
};

namespace {

using namespace std::chrono_literals;

// A clean-up holds a folder for one listing; longer means it is stopped or hangs.
constexpr auto longest_wait = 3s;

struct folder_key {
    dev_t device;
    ino_t inode;
    auto operator<=>(const folder_key&) const = default;
};

folder_key key_of(const struct stat& info)
{
    return {info.st_dev, info.st_ino};
}

// The folders this process writes into. flock locks of two descriptions of one folder
// conflict even within a process, and one per temporary would use up the descriptors.
struct lock_registry {
    std::mutex mutex;
    std::map<folder_key, std::weak_ptr<const shared_folder_lock>> locks;
    std::size_t sweep_at = 16;

    std::shared_ptr<const shared_folder_lock> find(const folder_key& key) const
    {
        const auto found = locks.find(key);
        return found == locks.end() ? nullptr : found->second.lock();
    }
    void add(const folder_key& key, const std::shared_ptr<const shared_folder_lock>& lock)
    {
        if (locks.size() >= sweep_at) {
            std::erase_if(locks, [](const auto& entry) { return entry.second.expired(); });
            sweep_at = std::max<std::size_t>(16, locks.size() * 2);
        }
        locks.insert_or_assign(key, lock);
    }
};

lock_registry& registry()
{
    // Never destroyed: a file may still be written while the program exits (a window held
    // in a static object saves its options), after this file's statics would be gone.
    static union never_destroyed {
        lock_registry folders;
        never_destroyed() : folders() {}
        ~never_destroyed() {}
    } kept;
    return kept.folders;
}

// Takes the shared lock on `fd`, waiting with growing pauses while a clean-up holds it.
void take_shared(int fd)
{
    auto pause = 1ms;
    for (auto waited = 0ms; waited < longest_wait;) {
        if (::flock(fd, LOCK_SH | LOCK_NB) == 0)
            return;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return; // no such locks here
        std::this_thread::sleep_for(pause);
        waited += pause;
        pause = std::min(pause * 2, 100ms);
    }
}

} // namespace

std::shared_ptr<const shared_folder_lock> share_folder_lock(const std::string& folder)
{
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return nullptr;
    lock_registry& folders = registry();
    // Held through the wait: another thread of this process writing into the same folder
    // must share this descriptor, not open a second one.
    const std::lock_guard guard(folders.mutex);
    if (auto shared = folders.find(key_of(info)))
        return shared;
    auto lock = std::make_shared<const shared_folder_lock>(folder);
    // The folder opened differs from the one looked up when it was just replaced.
    if (lock->fd() < 0 || ::fstat(lock->fd(), &info) != 0)
        return nullptr;
    if (auto shared = folders.find(key_of(info)))
        return shared;
    take_shared(lock->fd());
    folders.add(key_of(info), lock);
    return lock;
}

bool lock_folder_alone(int fd) noexcept
{
    int result = 0;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

} // namespace trovix
