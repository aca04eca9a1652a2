#pragma once
// Many files replaced safely at once: every new content goes to a temporary file beside its
// target first; commit makes them durable together and renames each over its target, so a
// crash at any moment leaves every target with its old or its new content, whole.

#include <cstddef>
#include <vector>

#include "trovix/not_copyable.h"
#include "trovix/path_t.h"
#include "trovix/ustring.h"

namespace trovix {

class atomic_batch : public not_copyable {
public:
    atomic_batch();
    // Removes the temporary files of entries that were not committed.
    ~atomic_batch();

    // Stages `text` for `target` in encoding 0 (UTF-8), 1 (UTF-16 LE) or 2 (UTF-16 BE); the
    // mark flag counts for UTF-8 only. False when the target is refused or a write fails:
    // nothing is staged then and the target stays as it was.
    bool stage_text(const path_t& target, const u8string& text, int encoding, bool bom);

    // The number of staged entries.
    std::size_t size() const noexcept;

    // Makes every staged file durable, renames each over its target and syncs the folders.
    // Gives, for each staged entry in staging order, whether its target now holds the new
    // content. The batch is empty afterwards.
    std::vector<bool> commit();

private:
    struct entry {
        path_t target;
        u8string text;
        int encoding;
        bool bom;
    };
    std::vector<entry> entries_;
};

// Removes the temporary files that an interrupted replacement left in `folder`.
void remove_stale_temporaries(const path_t& folder);

} // namespace trovix
