#pragma once
// Safe replacement of a file: everything is written to a temporary file in the target's
// folder, which is renamed over the target only when every write, the flush, the sync and
// the close worked. Until then, and after any failure, the old file stays as it was.

#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "trovix/not_copyable.h"

namespace trovix {

class shared_folder_lock;

class atomic_file : public not_copyable {
public:
    // Resolves symbolic links to the file they lead to and opens a temporary file beside
    // it, holding the folder's shared lock (folder_lock.h) until the temporary is gone. Refused
    // (is_open() false): a path the OS cannot take, a target that exists but is no regular file,
    // has no write permission bit (also for root) or is not writable for us, a symbolic link whose
    // target does not exist, a folder where no file can be created.
    explicit atomic_file(std::u16string_view target);
    // Removes the temporary file unless it was renamed over the target.
    ~atomic_file();

    bool is_open() const noexcept { return file_ != nullptr; }
    // The temporary file to write into; null when not open.
    std::FILE* file() const noexcept { return file_; }

    // Flushes, syncs and closes the temporary file, renames it over the target and syncs
    // the folder. False (target untouched) when any step before the rename fails; false
    // also when the folder cannot be synced after the rename.
    bool commit() noexcept;

    // The steps of commit() one by one, for replacing many files with one sync
    // (atomic_batch): finish() flushes and closes the temporary without syncing it; the
    // content is then made durable by sync_finished(); rename_into_place() renames it over
    // the target. Each gives false (and removes the temporary) when it fails.
    bool finish() noexcept;
    bool rename_into_place() noexcept;
    // The OS folder the target lies in (symbolic links resolved); empty when not open.
    const std::string& folder() const noexcept { return folder_; }
    // Why the open or the last failed step failed, as an errno value (EISDIR for a folder
    // where the file should be, ENXIO for a FIFO, socket or device there, EACCES for a file
    // without write permission, ENOSPC, ...); 0 while nothing failed.
    int error() const noexcept { return error_; }

private:
    friend std::vector<bool> sync_finished(std::span<atomic_file* const> files);
    bool close_temporary(bool sync) noexcept;
    bool sync_temporary() const noexcept;
    void discard() noexcept;
    bool fail(int error) noexcept;

    std::string target_;
    std::string folder_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
    std::shared_ptr<const shared_folder_lock> lock_;
    bool finished_ = false;
    bool fail_sync_ = false;
    bool fail_rename_ = false;
    bool crash_ = false;
    int error_ = 0;
};

// Makes the finished temporaries of `files` durable together: one sync of each file system
// they lie on; where that fails, a sync of each file. Gives, for each file, whether its
// content reached the disk.
std::vector<bool> sync_finished(std::span<atomic_file* const> files);

// The file a replacement of the OS path `path` writes, beside which its temporary lies:
// symbolic links followed to their final target; none where the replacement is refused.
std::optional<std::string> written_file(const std::string& path);

// Syncs the OS folder `folder` so that renames in it last; true also where the file system
// cannot sync folders.
bool sync_folder(const std::string& folder) noexcept;

namespace _intern {
// Test hook: makes the next atomic_file fail at one step, as a refused open, a full disk, a
// failing sync or a failing rename would; `crash` leaves the finished temporary where it is
// instead of renaming it, as a process killed before the rename does. Not for use outside
// tests.
enum class atomic_file_fault { none, open, disk_full, sync, rename, crash };
void inject_atomic_file_fault(atomic_file_fault fault) noexcept;
} // namespace _intern

} // namespace trovix
