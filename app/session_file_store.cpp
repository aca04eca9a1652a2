// The session file on disk: its path, reading it, setting an unreadable one aside, and
// what the window takes over from a read tree.
#include <cerrno>
#include <cstdio>
#include <exception>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/session_document.h"
#include "app/session_file.h"
#include "app/shown_name.h"
#include "trovix/encoding.h"
#include "trovix/filesystem.h"
#include "trovix/json/binary.h"
#include "trovix/path.h"
#include "vcl/dialogs.h"
#include "vcl/sysutils.h"
#include "win32/native_path.h"
#include "win32/utf.h"

using namespace trovix::json;

namespace {

constexpr const char16_t* SessionFileName = u"session.json.bin";
constexpr const char16_t* UnreadableSuffix = u".unreadable";
// Enough numbered names for any folder; past them the file stays where it is.
constexpr unsigned MaxSetAsideNumber = 9999;

bool IsArray(const node* n)
{
    return n != nullptr && n->data.holds_nodes() && n->data.check_state_flags(sf_array);
}

void EmptyRoot(node& root)
{
    clear_nodes(*root.data.nodes_ptr());
    root.data.state_flags &= static_cast<std::uint16_t>(~sf_array);
}

// A rename that fails with EEXIST instead of replacing: the file system's own no-replace
// rename, or a hard link and an unlink where the file system has none.
bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}

std::optional<bool> StoredBoolean(const node& session, const char* key)
{
    const node* found = find_child(&session, node_search::by_name(key));
    if (found == nullptr || !found->data.is_type(jt_boolean))
        return std::nullopt;
    return found->data.value.boolean;
}

} // namespace

trovix::path_t SessionFilePath(const trovix::path_t& folder)
{
    if (folder.empty())
        return {};
    return trovix::join_path(folder, trovix::path_t(SessionFileName));
}

SessionFileState LoadSessionFile(const trovix::path_t& file, node& target)
{
    // Asked of the folder's entry, not by opening the file: one that may not be read is
    // there all the same, and may hold the only copy of an earlier run's edits.
    const std::optional<std::string> native = win32::to_native_path(file);
    if (!native)
        return SessionFileState::missing;
    struct stat status {};
    if (::stat(native->c_str(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? SessionFileState::missing
                                                   : SessionFileState::unreadable;
    if (!S_ISREG(status.st_mode))
        return SessionFileState::missing;
    bool read = false;
    try {
        read = load_json_binary(file, &target);
    } catch (const std::exception&) {
        // A top record that is no object raises; it is as unreadable as a damaged one.
        read = false;
    }
    const node* items = read && !target.data.check_state_flags(sf_array)
                            ? find_child(&target, node_search::by_name("items"))
                            : nullptr;
    if (IsArray(items))
        return SessionFileState::loaded;
    EmptyRoot(target);
    return SessionFileState::unreadable;
}

trovix::path_t SetAsideUnreadable(const trovix::path_t& file)
{
    const std::optional<std::string> from = win32::to_native_path(file);
    if (!from || file.empty())
        return {};
    for (unsigned number = 0; number <= MaxSetAsideNumber; ++number) {
        std::u16string suffix = UnreadableSuffix;
        if (number > 0) {
            // Appended piece by piece: GCC 12 warns (-Wrestrict) about "." + std::string&&.
            const std::string digits = std::to_string(number);
            suffix.push_back(u'.');
            suffix.append(digits.begin(), digits.end());
        }
        trovix::path_t candidate = file;
        candidate.append(suffix);
        const std::optional<std::string> to = win32::to_native_path(candidate);
        if (!to)
            return {};
        if (RenameNoReplace(*from, *to))
            return candidate;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

void MoveSessionTree(node& source, node& target)
{
    EmptyRoot(target);
    nodes_t& moved = *source.data.nodes_ptr();
    nodes_t& into = *target.data.nodes_ptr();
    into.items.swap(moved.items);
    for (node* child : into.items)
        if (child != nullptr)
            child->data.parent = &target;
}

void RebaseImagePaths(node& session, const trovix::path_t& folder)
{
    node* items = SessionItems(session);
    if (items == nullptr)
        return;
    for (node* item : items->data.nodes_ptr()->items) {
        if (item == nullptr || !item->data.holds_nodes() || IsArray(item))
            continue;
        node* image = find_child(item, node_search::by_name("image"));
        if (image == nullptr || !image->data.is_type(jt_string))
            continue;
        const trovix::path_t path(trovix::path_from_utf8(*image->data.string_ptr()));
        if (trovix::path_equal(trovix::parent_path(path), folder))
            continue;
        const trovix::path_t rebased = trovix::join_path(folder, trovix::get_filename(path, false));
        *image->data.string_ptr() = trovix::path_to_utf8(rebased);
    }
}

StoredFilter ReadStoredFilter(const node& session)
{
    StoredFilter stored;
    stored.use_regex = StoredBoolean(session, "use_regex");
    stored.use_filter = StoredBoolean(session, "use_filter");
    const node* filter = find_child(&session, node_search::by_name("filter"));
    if (filter != nullptr && filter->data.is_type(jt_string))
        stored.filter = *filter->data.string_ptr();
    return stored;
}

SaveAnswer SaveAnswerOf(int modal_result)
{
    switch (modal_result) {
    case mrYes:
        return SaveAnswer::save_then_go_on;
    case mrNo:
        return SaveAnswer::go_on;
    default:
        return SaveAnswer::stay;
    }
}

bool IsFolderNamedWithBackslash(const trovix::path_t& folder)
{
    if (folder.find(u'\\') == trovix::path_t::npos || folder.find(u'\0') != trovix::path_t::npos)
        return false;
    bool valid = true;
    const trovix::u8string name(win32::utf::utf16_to_utf8_keeping_bytes(folder, &valid));
    if (!valid)
        return false;
    struct stat status {};
    return ::stat(name.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

UnicodeString BackslashFolderMessage(const trovix::path_t& folder)
{
    // Not display_path: it would show the '\' of the name as a separator.
    return Format(u"Dieser Ordner kann nicht geöffnet werden, weil sein Name einen "
                  u"umgekehrten Schrägstrich (\\) enthält:\n%s",
                  {UnicodeString(ShownName(folder))});
}

UnicodeString UnreadableSessionMessage(const trovix::path_t& kept_as)
{
    return Format(u"Die frühere Sitzung dieses Ordners konnte nicht gelesen werden. Sie wurde "
                  u"unverändert aufbewahrt als:\n%s\n\nDer Ordner wird neu eingelesen.",
                  {UnicodeString(ShownName(trovix::display_path(kept_as)))});
}

UnicodeString UnmovableSessionMessage(const trovix::path_t& file)
{
    return Format(u"Die frühere Sitzung dieses Ordners konnte nicht gelesen und nicht "
                  u"beiseitegelegt werden:\n%s\n\nDer Ordner wird nicht geöffnet.",
                  {UnicodeString(ShownName(trovix::display_path(file)))});
}
