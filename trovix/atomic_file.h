#pragma once
// Safe replacement of a file: everything is written to a temporary file in the target's
// folder, which is renamed over the target only when every write, the flush, the sync and
// the close worked. Until then, and after any failure, the old file stays as it was.

#include <cstdio>
#include <string>
#include <string_view>

#include "trovix/not_copyable.h"

namespace trovix {

class atomic_file : public not_copyable {
public:
    // Resolves symbolic links to the file they lead to and opens a temporary file beside
    // it. Refused (is_open() false): a path the OS cannot take, a target that exists but
    // is no regular file or is not writable, a folder where no file can be created.
    explicit atomic_file(std::u16string_view target);
    // Removes the temporary file unless commit() succeeded.
    ~atomic_file();

    bool is_open() const noexcept { return file_ != nullptr; }
    // The temporary file to write into; null when not open.
    std::FILE* file() const noexcept { return file_; }

    // Flushes, syncs and closes the temporary file, gives it the old file's permission
    // bits and renames it over the target. False (target untouched) when any step fails.
    bool commit() noexcept;

private:
    void discard() noexcept;

    std::string target_;
    std::string temporary_;
    std::FILE* file_ = nullptr;
    bool fail_rename_ = false;
};

namespace _intern {
// Test hook: makes the next atomic_file fail at one step, as a full disk or a failing
// rename would. Not for use outside tests.
enum class atomic_file_fault { none, open, disk_full, rename };
void inject_atomic_file_fault(atomic_file_fault fault) noexcept;
} // namespace _intern

} // namespace trovix
