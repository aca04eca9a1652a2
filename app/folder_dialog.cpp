#include "app/folder_dialog.h"

#include "app/shown_name.h"
#include "trovix/filesystem.h"
#include "trovix/finally.h"
#include "trovix/path.h"
#include "vcl/dialogs.h"
#include "win32/shell.h"

namespace {

UnicodeString SystemForm(const trovix::path_t& path)
{
    return UnicodeString(std::u16string(trovix::display_path(path)));
}

// The parent of `folder` with `folder` selected in it; the root shows itself.
FolderDialogStart Beside(const trovix::path_t& folder)
{
    const trovix::path_t normal = trovix::normalize_path(folder);
    const trovix::path_t name = trovix::get_filename(normal, false);
    if (name.empty())
        return {normal, {}};
    trovix::path_t parent = trovix::parent_path(normal);
    if (parent.empty()) // a folder right below the root
        parent = trovix::path_t(normal.substr(0, 1));
    if (trovix::path_equal(parent, normal)) // a relative name has no parent to show
        return {normal, {}};
    return {std::move(parent), normal};
}

bool IsFolder(const trovix::path_t& path)
{
    return !path.empty() && trovix::is_directory(path);
}

} // namespace

FolderDialogStart FolderDialogStartOf(const trovix::path_t& open_folder,
                                      const trovix::path_t& last_open, const trovix::path_t& home)
{
    if (IsFolder(open_folder))
        return Beside(open_folder);
    if (IsFolder(last_open))
        return Beside(last_open);
    return {home, {}};
}

trovix::path_t HomeFolder()
{
    PWSTR found = nullptr;
    const HRESULT result = SHGetKnownFolderPath(FOLDERID_Profile, KF_FLAG_DEFAULT, nullptr, &found);
    const trovix::_intern::finally release(CoTaskMemFree, static_cast<void*>(found));
    if (result != S_OK || found == nullptr)
        return {};
    return trovix::path_t(found);
}

void PrepareFolderDialog(TFileOpenDialog& dialog, const FolderDialogStart& start)
{
    // Qt names files by UTF-8 text, so it cannot reach a name that is not UTF-8: the dialog
    // then starts in the nearest folder above it and selects nothing.
    trovix::path_t folder = start.folder;
    while (HoldsKeptBytes(folder)) {
        trovix::path_t parent = trovix::parent_path(folder);
        if (parent.size() >= folder.size())
            break;
        folder = std::move(parent);
    }
    const bool whole = trovix::path_equal(folder, start.folder) && !HoldsKeptBytes(start.selected);
    dialog.DefaultFolder = SystemForm(HoldsKeptBytes(folder) ? trovix::path_t() : folder);
    dialog.FileName = SystemForm(whole ? start.selected : trovix::path_t());
}
