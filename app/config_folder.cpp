#include "app/config_folder.h"

#include <cerrno>
#include <optional>
#include <string>
#include <sys/stat.h>

#include "app/shown_name.h"
#include "trovix/filesystem.h"
#include "trovix/finally.h"
#include "trovix/path.h"
#include "vcl/sysutils.h"
#include "win32/error_text.h"
#include "win32/native_path.h"
#include "win32/shell.h"

namespace {

constexpr const char16_t* ConfigBelowAppData = u"Lumivant\\config";

// The first level of `folder` that exists but is no folder (a file standing in the way), in
// the OS form; empty when there is none.
std::string FileInTheWay(const trovix::path_t& folder)
{
    const std::optional<std::string> native = win32::to_native_path(folder);
    if (!native || native->empty())
        return {};
    for (std::size_t end = native->find('/', 1);; end = native->find('/', end + 1)) {
        const std::string level = native->substr(0, end);
        struct stat info {};
        if (::stat(level.c_str(), &info) != 0)
            return {};
        if (!S_ISDIR(info.st_mode))
            return level;
        if (end == std::string::npos)
            return {};
    }
}

UnicodeString DisplayPath(const trovix::path_t& folder)
{
    return UnicodeString(ShownName(trovix::display_path(folder)));
}

// The reason a folder cannot be had when a file stands at it or above it; empty otherwise.
UnicodeString FileInTheWayReason(const trovix::path_t& folder)
{
    const std::string blocking = FileInTheWay(folder);
    if (blocking.empty())
        return {};
    const UnicodeString reason(win32::errno_text(ENOTDIR));
    if (win32::to_native_path(folder) == blocking)
        return reason;
    return UnicodeString(ShownName(win32::from_native_name(blocking))) + UnicodeString(u": ") +
           reason;
}

} // namespace

UnicodeString ConfigFolderMessage(const trovix::path_t& folder, unsigned error_code)
{
    // A file in the way says more than the code of the step that failed.
    UnicodeString reason = FileInTheWayReason(folder);
    if (reason.IsEmpty())
        reason = SysErrorMessage(error_code);
    return Format(u"Der Ordner für die Einstellungen kann nicht angelegt werden: %s (%s)",
                  {DisplayPath(folder), reason});
}

trovix::path_t MakeConfigFolder()
{
    // The shell's lookup directly, not the library's, so that its code reaches the user.
    PWSTR app_data = nullptr;
    const HRESULT found =
        SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &app_data);
    const trovix::_intern::finally release(CoTaskMemFree, static_cast<void*>(app_data));
    if (found != S_OK || app_data == nullptr) {
        // Where it should be, to name it: a file standing there is the usual cause.
        PWSTR wanted = nullptr;
        const HRESULT named =
            SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &wanted);
        const trovix::_intern::finally release_wanted(CoTaskMemFree, static_cast<void*>(wanted));
        if (named != S_OK || wanted == nullptr)
            throw Exception(Format(u"Der Ordner für die Programmdaten ist nicht verfügbar (%s).",
                                   {UnicodeString(win32::hresult_text(found))}));
        const trovix::path_t folder(wanted);
        UnicodeString reason = FileInTheWayReason(folder);
        if (reason.IsEmpty())
            reason = UnicodeString(win32::hresult_text(found));
        throw Exception(Format(u"Der Ordner für die Programmdaten ist nicht verfügbar: %s (%s)",
                               {DisplayPath(folder), reason}));
    }
    trovix::path_t folder(app_data);
    trovix::add_trailing_separator(folder);
    folder = trovix::join_path(folder, trovix::path_t(ConfigBelowAppData));
    SetLastError(ERROR_SUCCESS);
    if (!trovix::create_directories(folder)) {
        const DWORD reason = GetLastError();
        throw Exception(
            ConfigFolderMessage(folder, reason != ERROR_SUCCESS ? reason : ERROR_INVALID_NAME));
    }
    return folder;
}
