/*
 * Stages file replacements as finished temporaries and later commits them together. stage_text
 * opens an atomic_file for the target, writes the text into it and closes it, and keeps it only
 * when every step worked. commit hands all kept files to sync_finished, renames each that reached
 * the disk, syncs every distinct folder once, and clears the batch. Clearing destroys each
 * atomic_file, which removes any temporary that was not renamed.
 */
#include "trovix/atomic_batch.h"

#include <cerrno>
#include <string>
#include <unordered_map>

#include "trovix/atomic_file.h"
#include "trovix/text_file.h"

namespace trovix {

atomic_batch::atomic_batch() = default;
atomic_batch::~atomic_batch() = default;

bool atomic_batch::stage_text(const path_t& target, const u8string& text, int encoding, bool bom)
{
    // A path holding U+0000 is refused with EINVAL before any file is created.
    if (target.find(u'\0') != path_t::npos) {
        last_error_ = EINVAL;
        return false;
    }
    auto file = std::make_unique<atomic_file>(target);
    if (!file->is_open()) {
        // atomic_file may report 0, so EIO stands in and a refusal never leaves last_error_ at 0.
        last_error_ = file->error() != 0 ? file->error() : EIO;
        return false;
    }
    // Cleared so that an errno left by an earlier call is not reported for this write.
    errno = 0;
    if (!write_text(file->file(), text, encoding, bom)) {
        // A conversion that failed sets no errno.
        last_error_ = errno != 0 ? errno : EINVAL;
        return false;
    }
    if (!file->finish()) {
        last_error_ = file->error() != 0 ? file->error() : EIO;
        return false;
    }
    // The batch takes the file only after it was written and closed; a refused file is destroyed
    // on return, removing its temporary.
    entries_.push_back(std::move(file));
    return true;
}

std::size_t atomic_batch::size() const noexcept
{
    return entries_.size();
}

std::vector<bool> atomic_batch::commit(std::vector<int>* reasons)
{
    std::vector<atomic_file*> files;
    files.reserve(entries_.size());
    for (const auto& entry : entries_)
        files.push_back(entry.get());
    std::vector<bool> written = sync_finished(files);

    // A rename lasts only once its folder is synced: each folder once, after all renames.
    std::unordered_map<std::string, bool> folders;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string folder = files[i]->folder();
        // The && skips the rename for an entry whose content did not reach the disk, so its target
        // keeps the old content.
        written[i] = written[i] && files[i]->rename_into_place();
        if (written[i])
            folders.try_emplace(folder, false);
    }
    for (auto& [folder, synced] : folders)
        synced = sync_folder(folder);
    for (std::size_t i = 0; i < files.size(); ++i)
        written[i] = written[i] && folders.at(files[i]->folder());
    if (reasons != nullptr) {
        reasons->assign(files.size(), 0);
        for (std::size_t i = 0; i < files.size(); ++i)
            if (!written[i])
                (*reasons)[i] = files[i]->error() != 0 ? files[i]->error() : EIO;
    }
    entries_.clear();
    return written;
}

} // namespace trovix
