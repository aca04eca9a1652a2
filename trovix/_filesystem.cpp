/*
 * Path helpers over the Win32 file layer. A tokenizer splits paths at separators, and
 * component_walk rebuilds a path from those pieces, dropping "." and resolving ".." within limits.
 * normalize_path and create_directories both use it; create_directories makes each missing level
 * in turn. The type queries open the path with CreateFileW and read its attributes through the
 * handle. query_path_type and create_directories refuse empty paths and paths holding U+0000.
 */
#include "trovix/filesystem.h"

#include "trovix/finally.h"
#include "trovix/tokenizer.h"
#include "win32/file.h"

namespace trovix {

namespace {

constexpr std::uint8_t kind_parent = 1;
constexpr std::uint8_t kind_same = 2;

// Calls visit(component) for each component of the path, in order.
template <typename Visit> void for_each_component(const path_t& path, Visit visit)
{
    const wseparator separators(path_separators.data());
    const basic_tokenizer_iterator<wseparator> end(separators, path.end(), path.end());
    for (basic_tokenizer_iterator<wseparator> it(separators, path.begin(), path.end()); it != end;
         ++it)
        visit(it.token_begin(), it.token_end());
}

// The path built by walking components: "." skipped, ".." steps back but never past the
// root, nor past the first component of a path without root.
class component_walk {
public:
    // A path that begins with a separator keeps one separator as its root, so "/a/.." rebuilds to
    // that root rather than to an empty path.
    explicit component_walk(const path_t& path)
        : rooted_(!path.empty() && is_separator(path[0])),
          built_(rooted_ ? path_t(path_separators.substr(0, 1)) : path_t())
    {
    }

    // The kind of the component; a name has been appended when it is 0.
    std::uint8_t step(path_t::const_iterator first, path_t::const_iterator last)
    {
        const auto length = static_cast<std::uint32_t>(last - first);
        // Only components of one or two characters can be "." or ".."; longer ones are always
        // names.
        const std::uint8_t kind = length <= 2 ? dot_component_kind(&*first, length) : 0;
        if (kind == kind_parent) {
            // depth_ counts the names added. A rooted path may climb back to its root (depth 0),
            // but a relative one only to its first name, so "a/b/../.." gives "a".
            if (depth_ > (rooted_ ? 0u : 1u)) {
                built_ = parent_path(built_);
                --depth_;
                // Puts the root back when stepping back has emptied a rooted path.
                if (built_.empty() && rooted_)
                    built_ = path_t(path_separators.substr(0, 1));
            }
        } else if (kind == 0) {
            built_ = join_path(built_, path_t(first, last));
            ++depth_;
        }
        return kind;
    }

    const path_t& built() const { return built_; }

private:
    bool rooted_;
    path_t built_;
    std::size_t depth_ = 0;
};

// The OS would see only what comes before a U+0000: another file than the path names.
bool usable(const path_t& path)
{
    return !path.empty() && path.find(u'\0') == path_t::npos;
}

} // namespace

std::uint8_t dot_component_kind(const char16_t* component, std::uint32_t length)
{
    if (component == nullptr)
        return 0;
    if (length == 1 && component[0] == u'.')
        return kind_same;
    if (length == 2 && component[0] == u'.' && component[1] == u'.')
        return kind_parent;
    return 0;
}

path_t normalize_path(const path_t& path)
{
    if (path.empty())
        return path_t();
    component_walk walk(path);
    for_each_component(path, [&walk](auto first, auto last) { walk.step(first, last); });
    return walk.built();
}

bool path_equal(const path_t& a, const path_t& b)
{
    const wseparator separators(path_separators.data());
    using iterator = basic_tokenizer_iterator<wseparator>;
    iterator ia(separators, a.begin(), a.end());
    iterator ib(separators, b.begin(), b.end());
    const iterator end_a(separators, a.end(), a.end());
    const iterator end_b(separators, b.end(), b.end());
    // Tokens are compared one by one. The path that runs out first makes the result false, so
    // "a/b" and "a/b/c" differ.
    for (; ia != end_a && ib != end_b; ++ia, ++ib) {
        if (!std::equal(ia.token_begin(), ia.token_end(), ib.token_begin(), ib.token_end()))
            return false;
    }
    return ia == end_a && ib == end_b;
}

bool query_path_type(const path_t& path, std::uint32_t& flags)
{
    if (!usable(path))
        return false;
    // Backup semantics let CreateFileW open directories as well as files, and the wide sharing
    // keeps the query from clashing with other open handles.
    HANDLE const handle = CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return false;
    // Closes the handle on every return below.
    const _intern::finally close_handle(CloseHandle, handle);
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle, &information))
        return false;
    // Any handle without the directory attribute counts as a file.
    flags = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? path_type_directory
                                                                      : path_type_file;
    return true;
}

bool is_file(const path_t& path)
{
    std::uint32_t flags = 0;
    return query_path_type(path, flags) && (flags & path_type_file) != 0;
}

bool is_directory(const path_t& path)
{
    std::uint32_t flags = 0;
    return query_path_type(path, flags) && (flags & path_type_directory) != 0;
}

bool create_directories(const path_t& path)
{
    if (!usable(path))
        return false;
    // A directory that already exists succeeds at once, without walking its components.
    if (is_directory(path))
        return true;
    component_walk walk(path);
    bool ok = true;
    for_each_component(path, [&](auto first, auto last) {
        // After a failure the remaining components are skipped. "." and ".." only move the walk,
        // and each name is checked and made in order, so "x/y/z" tries x, then x/y, then x/y/z.
        if (!ok || walk.step(first, last) != 0)
            return;
        if (!is_directory(walk.built()) && !CreateDirectoryW(walk.built().c_str(), nullptr))
            ok = false;
    });
    return ok;
}

} // namespace trovix
