/*
 * Finds the user's known folders through the shell API and builds paths below them. get_os_path
 * maps the id through a table, asks the shell for the folder with COM initialised for the call,
 * frees the returned buffer and appends a separator. make_os_path joins a relative path onto it
 * and, when asked, creates the directories.
 */
#include "trovix/known_folders.h"

#include <stdexcept>

#include "trovix/com.h"
#include "trovix/encoding.h"
#include "trovix/error.h"
#include "trovix/filesystem.h"
#include "trovix/finally.h"
#include "trovix/path.h"
#include "win32/shell.h"

namespace trovix {
namespace {

// Indexed by os_path_id, so the order must follow the enum values 0..2.
const KNOWNFOLDERID known_folders[] = {FOLDERID_Desktop, FOLDERID_Documents, FOLDERID_LocalAppData};

} // namespace

path_t get_os_path(os_path_id id, bool create)
{
    // The check also keeps the id inside the table's bounds.
    if (id > local_app_data)
        throw std::runtime_error("invalid os path id in trovix::get_os_path");
    const windows::com guard(COINIT_APARTMENTTHREADED);
    PWSTR found = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(
        known_folders[id], create ? KF_FLAG_CREATE : KF_FLAG_DEFAULT, nullptr, &found);
    if (hr != S_OK || found == nullptr)
        throw std::runtime_error("trovix::get_os_path failed");
    // Frees the shell's buffer at scope exit, after path has been built from it.
    const _intern::finally release(CoTaskMemFree, static_cast<void*>(found));
    path_t path(found);
    add_trailing_separator(path);
    return path;
}

path_t make_os_path(os_path_id id, const path_t& relative, bool create)
{
    const path_t joined = join_path(get_os_path(id, create), relative);
    if (create && !create_directories(joined)) {
        // The user reads this: the path in the system's form.
        u8string text;
        utf16_to_utf8(display_path(joined), text);
        throw error("cannot create directory: %s", text.c_str());
    }
    return joined;
}

} // namespace trovix
