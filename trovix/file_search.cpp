/*
 * Runs folder searches over FindFirstFileW and FindNextFileW, copying each platform entry into a
 * find_fileinfo_t record and skipping the entries that the record's filter rejects. The record's
 * handle and filter are the state shared by all calls. find_first ends any earlier search of the
 * record, opens a new one and moves the filter in only once an accepted entry is found. find_next
 * continues from the handle and filter that find_first left.
 */
#include "trovix/file_search.h"

#include <algorithm>

#include "trovix/encoding.h"
#include "trovix/path_locale.h"

namespace trovix {

namespace {

bool is_open(HANDLE handle)
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// The next entry that fills the record; false when the platform has no more.
bool take_next(find_fileinfo_t<char16_t>& info)
{
    WIN32_FIND_DATAW data{};
    // Entries with an empty name are skipped; only a failing FindNextFileW ends the loop.
    while (FindNextFileW(info.handle, &data))
        if (fill_find_info(data, info))
            return true;
    return false;
}

} // namespace

namespace _intern {

void find_file_deleter::operator()(find_fileinfo_t<char16_t>* info) const
{
    if (info == nullptr)
        return;
    info->filter.reset();
    if (is_open(info->handle))
        find_close(info->handle);
    info->handle = nullptr;
}

path_t name_from_utf8(const char* name)
{
    return path_t(path_from_utf8(u8string(name)));
}

} // namespace _intern

bool has_ext::operator()(std::uint32_t, const path_t& name) const
{
    return has_extension(name, extensions, ignore_case);
}

bool fill_find_info(const WIN32_FIND_DATAW& data, find_fileinfo_t<char16_t>& info)
{
    const WCHAR* const begin = data.cFileName;
    // At most MAX_PATH - 1 units are copied, so the terminator written below always fits in the
    // record's name.
    const WCHAR* const end = std::find(begin, begin + (MAX_PATH - 1), u'\0');
    WCHAR* const copied_end = std::copy(begin, end, info.name);
    *copied_end = u'\0';
    // The name is copied even when empty, so the record never keeps the previous entry's name.
    if (begin == end)
        return false;
    info.flags =
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? find_flag_directory : find_flag_file;
    return true;
}

bool find_first_file(const path_t& pattern, find_fileinfo_t<char16_t>& info)
{
    // The platform would see only what comes before a U+0000.
    if (pattern.empty() || pattern.find(u'\0') != path_t::npos)
        return false;
    WIN32_FIND_DATAW data{};
    HANDLE const handle = FindFirstFileW(pattern.c_str(), &data);
    if (!is_open(handle))
        return false;
    info.handle = handle;
    info.filter.reset();
    if (fill_find_info(data, info))
        return true;
    find_close(handle);
    info.handle = nullptr;
    return false;
}

bool find_first(const path_t& pattern, find_fileinfo_t<char16_t>& info,
                std::unique_ptr<basic_filter>& filter)
{
    // Taken before the old search ends, so that the record's own filter may be passed.
    std::unique_ptr<basic_filter> owned = std::move(filter);
    _intern::find_file_deleter()(&info);
    if (!find_first_file(pattern, info))
        return false;
    if (!owned)
        return true;
    // The first entry is tested before take_next is called; when nothing matches, owned and its
    // filter are destroyed on return.
    do {
        if (owned->match(info)) {
            info.filter = std::move(owned);
            return true;
        }
    } while (take_next(info));
    find_close(info.handle);
    info.handle = nullptr;
    return false;
}

bool find_first(const path_t& pattern, find_fileinfo_t<char16_t>& info,
                std::unique_ptr<basic_filter>&& filter)
{
    // The named rvalue reference is an lvalue here, so this calls the reference overload, not
    // itself.
    return find_first(pattern, info, filter);
}

bool find_next(find_fileinfo_t<char16_t>& info)
{
    if (!is_open(info.handle))
        return false;
    if (!info.filter) {
        WIN32_FIND_DATAW data{};
        // Unlike take_next, an entry with an empty name here ends the walk with false instead of
        // being skipped.
        return FindNextFileW(info.handle, &data) && fill_find_info(data, info);
    }
    while (take_next(info))
        if (info.filter->match(info))
            return true;
    return false;
}

bool find_close(HANDLE handle)
{
    return FindClose(handle) != FALSE;
}

} // namespace trovix
