#include "trovix/atomic_batch.h"

#include "trovix/text_file.h"

namespace trovix {

// A first form: each entry is replaced on its own at commit time.
atomic_batch::atomic_batch() = default;
atomic_batch::~atomic_batch() = default;

bool atomic_batch::stage_text(const path_t& target, const u8string& text, int encoding, bool bom)
{
    entries_.push_back({target, text, encoding, bom});
    return true;
}

std::size_t atomic_batch::size() const noexcept
{
    return entries_.size();
}

std::vector<bool> atomic_batch::commit()
{
    std::vector<bool> written;
    written.reserve(entries_.size());
    for (const entry& e : entries_)
        written.push_back(write_text_file(e.text, e.target, e.encoding, e.bom));
    entries_.clear();
    return written;
}

void remove_stale_temporaries(const path_t&) {}

} // namespace trovix
