#include "app/config_folder.h"

#include "trovix/filesystem.h"
#include "trovix/finally.h"
#include "trovix/path.h"
#include "vcl/sysutils.h"
#include "win32/error_text.h"
#include "win32/shell.h"

namespace {

constexpr const char16_t* ConfigBelowAppData = u"Lumivant\\config";

} // namespace

UnicodeString ConfigFolderMessage(const trovix::path_t& folder, unsigned error_code)
{
    return Format(
        u"Der Ordner für die Einstellungen kann nicht angelegt werden: %s (%s)",
        {UnicodeString(std::u16string(trovix::display_path(folder))), SysErrorMessage(error_code)});
}

trovix::path_t MakeConfigFolder()
{
    // The shell's lookup directly, not the library's, so that its code reaches the user.
    PWSTR app_data = nullptr;
    const HRESULT found =
        SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &app_data);
    const trovix::_intern::finally release(CoTaskMemFree, static_cast<void*>(app_data));
    if (found != S_OK || app_data == nullptr)
        throw Exception(Format(u"Der Ordner für die Programmdaten ist nicht verfügbar (%s).",
                               {UnicodeString(win32::hresult_text(found))}));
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
