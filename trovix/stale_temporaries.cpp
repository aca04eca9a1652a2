#include "trovix/stale_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "trovix/atomic_file.h"
#include "trovix/folder_lock.h"
#include "trovix/os_path.h"
#include "trovix/temporary_name.h"
#include "win32/native_path.h"

namespace trovix {

namespace {

// A folder listed by the clean-up, held alone until it is closed; not open when another
// program (or this one) writes temporaries there.
class held_folder {
public:
    explicit held_folder(const std::string& path) : listing_(::opendir(path.c_str()), ::closedir)
    {
        if (listing_ && !lock_folder_alone(::dirfd(listing_.get())))
            listing_.reset();
    }
    bool is_open() const noexcept { return listing_ != nullptr; }
    const dirent* next() { return ::readdir(listing_.get()); }

    // Removes the entries `names` that are regular files.
    void remove_files(const std::vector<std::string>& names) const
    {
        const int fd = ::dirfd(listing_.get());
        for (const std::string& name : names) {
            struct stat info {};
            if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(info.st_mode))
                ::unlinkat(fd, name.c_str(), 0);
        }
    }

private:
    std::unique_ptr<DIR, int (*)(DIR*)> listing_;
};

bool may_be_link(const dirent& entry)
{
    return entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN;
}

// Removes in `folder` the temporaries whose names start with one of `starts`.
void remove_temporaries_of(const std::string& folder, const std::unordered_set<std::string>& starts)
{
    held_folder listed(folder);
    if (!listed.is_open())
        return;
    std::vector<std::string> names;
    while (const dirent* entry = listed.next()) {
        const std::string_view name = entry->d_name;
        if (is_temporary_name(name) && starts.contains(std::string(temporary_name_start_of(name))))
            names.emplace_back(name);
    }
    listed.remove_files(names);
}

} // namespace

void remove_stale_temporaries(const path_t& folder)
{
    const std::optional<std::string> native = win32::to_native_path(folder);
    if (!native || native->empty())
        return;
    held_folder listed(*native);
    if (!listed.is_open())
        return;
    // Names first: the listing is not changed while it is read.
    std::vector<std::string> names;
    std::vector<std::string> links;
    while (const dirent* entry = listed.next()) {
        if (is_temporary_name(entry->d_name))
            names.emplace_back(entry->d_name);
        else if (may_be_link(*entry))
            links.emplace_back(entry->d_name);
    }
    listed.remove_files(names);

    // A write through a link leaves its temporary beside the link's final target. Each
    // folder links lead into is listed once, however many links lead there; this folder
    // itself stays held meanwhile, so a link into it finds it busy and it is not listed again.
    std::unordered_map<std::string, std::unordered_set<std::string>> starts_by_folder;
    for (const std::string& name : links) {
        const std::string path = *native + "/" + name;
        const std::optional<std::string> target = written_file(path);
        if (target && *target != path)
            starts_by_folder[folder_of(*target)].insert(temporary_name_start(*target));
    }
    for (const auto& [target_folder, starts] : starts_by_folder)
        remove_temporaries_of(target_folder, starts);
}

} // namespace trovix
