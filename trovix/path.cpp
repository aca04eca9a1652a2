/*
 * Takes UTF-16 paths apart and builds them purely as text: two helpers find where the file name
 * starts (just after the last backslash or '/') and where its first '.' sits, and every other
 * function slices or joins around those two indices. All the extension functions share
 * extension_start, so they agree on one mark. For example "d\a.tar.gz" has the extension
 * ".tar.gz", and ".bashrc" is all extension with an empty bare name.
 */
#include "trovix/path.h"

namespace trovix {

namespace {

using size_type = path_t::size_type;

// Index of the file name's first unit.
size_type filename_start(const path_t& path)
{
    // Scans backwards, so "a\b.txt" gives 2; a path ending in a separator gives its size, and its
    // file name is empty.
    for (size_type i = path.size(); i > 0; --i)
        if (is_separator(path[i - 1]))
            return i;
    return 0;
}

// Index of the extension mark, or npos.
size_type extension_start(const path_t& path)
{
    // Starts at the file name so that a '.' in a folder name never counts; the first mark wins.
    for (size_type i = filename_start(path); i < path.size(); ++i)
        if (is_extension_mark(path[i]))
            return i;
    return path_t::npos;
}

} // namespace

path_t& add_trailing_separator(path_t& path)
{
    if (!path.empty() && !is_separator(path.back()))
        path.push_back(path_separators[0]);
    return path;
}

path_t with_trailing_separator(path_t path)
{
    add_trailing_separator(path);
    return path;
}

path_t join_path(const path_t& a, const path_t& b)
{
    if (a.empty() || b.empty())
        return b;
    path_t result = with_trailing_separator(a);
    result.append(b);
    return result;
}

path_t append_path(const path_t& base, const char16_t* name)
{
    return join_path(base, name == nullptr ? path_t() : path_t(name));
}

path_t parent_path(const path_t& path)
{
    const size_type start = filename_start(path);
    // For "\a" the start is 1, so the parent is the empty text before the root separator.
    if (start == 0)
        return path;
    return path_t(path.substr(0, start - 1));
}

path_t get_filename(const path_t& path, bool without_extension)
{
    const size_type start = filename_start(path);
    size_type end = path.size();
    if (without_extension) {
        const size_type mark = extension_start(path);
        if (mark != path_t::npos)
            end = mark;
    }
    return path_t(path.substr(start, end - start));
}

path_t get_extension(const path_t& path)
{
    const size_type mark = extension_start(path);
    if (mark == path_t::npos)
        return path_t();
    return path_t(path.substr(mark));
}

path_t remove_extension(const path_t& path)
{
    const size_type mark = extension_start(path);
    if (mark == path_t::npos)
        return path;
    return path_t(path.substr(0, mark));
}

path_t replace_extension(const path_t& path, const u16string& extension)
{
    // An empty path stays empty rather than becoming a bare extension.
    if (path.empty())
        return path_t();
    path_t result = remove_extension(path);
    if (extension.empty())
        return result;
    // "txt" and ".txt" both turn "a.md" into "a.txt".
    if (!is_extension_mark(extension[0]))
        result.push_back(extension_mark);
    result.append(extension);
    return result;
}

path_t display_path(const path_t& path)
{
    path_t shown = path;
    for (char16_t& unit : shown)
        if (unit == u'\\')
            unit = u'/';
    return shown;
}

} // namespace trovix
