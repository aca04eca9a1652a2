#include "trovix/stale_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "trovix/temporary_name.h"
#include "win32/native_path.h"

namespace trovix {

void remove_stale_temporaries(const path_t& folder)
{
    const std::optional<std::string> native = win32::to_native_path(folder);
    if (!native || native->empty())
        return;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(native->c_str()), ::closedir);
    if (!listing)
        return;
    // Names first: the listing is not changed while it is read.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing.get())) {
        if (is_temporary_name(entry->d_name))
            names.emplace_back(entry->d_name);
    }
    const int fd = ::dirfd(listing.get());
    for (const std::string& name : names) {
        struct stat info {};
        if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            ::unlinkat(fd, name.c_str(), 0);
    }
}

} // namespace trovix
