#pragma once
// Many files replaced safely at once: every new content goes to a temporary file beside its
// target first; commit makes them durable together and renames each over its target, so a
// crash at any moment leaves every target with its old or its new content, whole.

#include <cstddef>
#include <memory>
#include <vector>

#include "trovix/not_copyable.h"
#include "trovix/path_t.h"
#include "trovix/ustring.h"

namespace trovix {

class atomic_file;

class atomic_batch : public not_copyable {
public:
    atomic_batch();
    // Removes the temporary files of entries that were not committed.
    ~atomic_batch();

    // Stages `text` for `target` in encoding 0 (UTF-8), 1 (UTF-16 LE) or 2 (UTF-16 BE); the
    // mark flag counts for UTF-8 only; the bytes are those write_text_file writes. The
    // temporary file is written whole and closed here, not yet synced. False when the target
    // is refused (as atomic_file refuses it) or a write fails: nothing is staged then and
    // the target stays as it was.
    bool stage_text(const path_t& target, const u8string& text, int encoding, bool bom);
    // Why the last refused stage_text failed, as an errno value; 0 when none was refused.
    int last_error() const noexcept { return last_error_; }

    // The number of staged entries.
    std::size_t size() const noexcept;

    // Makes every staged file durable with one sync of each file system (or, where that
    // fails, a sync of each file), renames each over its target in staging order, then
    // syncs each folder once. Gives, for each staged entry in staging order, whether its
    // target now durably holds the new content; an entry whose sync or rename failed keeps
    // its old target, one whose folder could not be synced after the rename also gives
    // false. The batch is empty afterwards. With `reasons` given, it receives for each entry
    // the errno value of its failure (0 for an entry written).
    std::vector<bool> commit(std::vector<int>* reasons = nullptr);

private:
    std::vector<std::unique_ptr<atomic_file>> entries_;
    int last_error_ = 0;
};

} // namespace trovix
