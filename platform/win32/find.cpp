/*
 * Implements FindFirstFileW, FindNextFileW and FindClose over opendir and readdir. FindFirstFileW
 * splits the pattern at its last separator into a folder and a name pattern, and read_folder lists
 * the whole folder into a find_object in one go. Only directories and regular files that match the
 * wildcard are kept, sorted case-insensitively with "." and ".." first, and their names are packed
 * into one UTF-16 buffer. FindNextFileW then hands out the remaining entries through the next
 * index, so changes to the folder after the first call are not seen.
 */
#include "win32/find.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "win32/handle.h"
#include "win32/native_path.h"
#include "win32/system_error.h"

namespace {

// Once kept, attributes is FILE_ATTRIBUTE_DIRECTORY or FILE_ATTRIBUTE_NORMAL, never 0; the 32-bit
// offset and length bound the name buffer to 2^32 units.
struct entry {
    std::uint32_t offset; // into the name buffer
    std::uint32_t length;
    DWORD attributes;
    std::uint64_t key[2] = {0, 0}; // sort key, see sort_entries
};

// The snapshot of one search; names live in one buffer to keep large folders cheap.
class find_object : public win32::kernel_object {
public:
    std::u16string names;
    std::vector<entry> entries;
    // Index of the entry FindNextFileW returns next; FindFirstFileW sets it to 1 after returning
    // entry 0.
    std::size_t next = 0;

    std::u16string_view name(const entry& e) const
    {
        return std::u16string_view(names).substr(e.offset, e.length);
    }
};

// Closes the DIR on every return path of read_folder, including its early error returns; copying
// is deleted so it is closed only once. A failed opendir leaves get() null, with errno set.
class directory_stream {
public:
    explicit directory_stream(const std::string& path) : dir_(::opendir(path.c_str())) {}
    ~directory_stream()
    {
        if (dir_ != nullptr)
            ::closedir(dir_);
    }
    directory_stream(const directory_stream&) = delete;
    directory_stream& operator=(const directory_stream&) = delete;

    DIR* get() const { return dir_; }

private:
    DIR* dir_;
};

bool is_separator(char16_t unit)
{
    return unit == u'\\' || unit == u'/';
}

// '*' any run of units, '?' exactly one; iterative with one backtrack point.
bool matches(std::u16string_view pattern, std::u16string_view name)
{
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::u16string_view::npos;
    std::size_t star_name = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            star_name = n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++star_name;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

// Appends the library form of a file name (bytes that are not UTF-8 kept, see
// from_native_name).
void append_name(std::u16string& buffer, std::string_view name)
{
    // Pure ASCII is widened byte by byte, which skips the conversion through from_native_name.
    const bool ascii =
        std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii)
        buffer.append(name.begin(), name.end());
    else
        buffer.append(win32::from_native_name(name));
}

// Directory, regular file, or neither (0): links are followed, dangling ones give 0.
DWORD attributes_of(int dir_fd, const dirent& d)
{
    switch (d.d_type) {
    case DT_REG:
        return FILE_ATTRIBUTE_NORMAL;
    case DT_DIR:
        return FILE_ATTRIBUTE_DIRECTORY;
    case DT_LNK:
    // These types say nothing about the target, so fstatat, which follows links, looks it up
    // relative to the folder's descriptor.
    case DT_UNKNOWN: {
        struct stat st {};
        if (::fstatat(dir_fd, d.d_name, &st, 0) != 0)
            return 0;
        if (S_ISREG(st.st_mode))
            return FILE_ATTRIBUTE_NORMAL;
        if (S_ISDIR(st.st_mode))
            return FILE_ATTRIBUTE_DIRECTORY;
        return 0;
    }
    default:
        return 0;
    }
}

// Only ASCII A to Z is folded; a pair such as "Ä" and "ä" stays distinct.
char16_t fold(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit;
}

// Order of the folded names: negative, zero or positive.
int compare_folded(std::u16string_view a, std::u16string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char16_t fa = fold(a[i]);
        const char16_t fb = fold(b[i]);
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Large folders often share a long prefix ("IMG_2024..."). The eight folded units after the
// prefix that all names share go into each entry as its key, so most comparisons stay
// inside the entries instead of reaching into the name buffer.
void sort_entries(find_object& search)
{
    auto& entries = search.entries;
    if (entries.size() < 2)
        return;
    const std::u16string_view first = search.name(entries[0]);
    // Starts at the first name's full length and shrinks to the longest folded prefix that all
    // names share.
    std::size_t shared = first.size();
    for (const entry& e : entries) {
        const std::u16string_view name = search.name(e);
        std::size_t same = 0;
        while (same < shared && same < name.size() && fold(first[same]) == fold(name[same]))
            ++same;
        shared = same;
    }
    // For "IMG_0001.jpg" and "img_0002.JPG" the shared prefix is the 7 units "img_000"; the tails
    // "1.jpg" and "2.JPG" give keys led by '1' and '2', so these names order by key[0] alone. Each
    // key packs four 16-bit units with the first one highest, and zero padding makes a shorter
    // tail sort first, as compare_folded would.
    for (entry& e : entries) {
        const std::u16string_view tail = search.name(e).substr(shared);
        for (std::size_t half = 0; half < 2; ++half) {
            std::uint64_t key = 0;
            for (std::size_t i = 4 * half; i < 4 * half + 4; ++i)
                key = (key << 16) | (i < tail.size() ? fold(tail[i]) : 0u);
            e.key[half] = key;
        }
    }
    std::sort(entries.begin(), entries.end(), [&](const entry& a, const entry& b) {
        if (a.key[0] != b.key[0])
            return a.key[0] < b.key[0];
        if (a.key[1] != b.key[1])
            return a.key[1] < b.key[1];
        // Equal keys leave the decision to the full folded compare, whose order agrees with the
        // keys, because all names share the prefix.
        const std::u16string_view name_a = search.name(a);
        const std::u16string_view name_b = search.name(b);
        const int order = compare_folded(name_a, name_b);
        if (order != 0)
            return order < 0;
        return name_a < name_b; // names differing only in case keep one order
    });
}

void fill(const find_object& search, const entry& e, WIN32_FIND_DATAW* data)
{
    // Field by field: clearing the whole record costs more than the rest of a step.
    data->dwFileAttributes = e.attributes;
    // Times and sizes are always reported as zero, because the snapshot keeps only names and
    // attributes.
    data->ftCreationTime = data->ftLastAccessTime = data->ftLastWriteTime = FILETIME{};
    data->nFileSizeHigh = data->nFileSizeLow = 0;
    data->dwReserved0 = data->dwReserved1 = 0;
    data->cAlternateFileName[0] = u'\0';
    const std::u16string_view name = search.name(e);
    // Longer names are cut to MAX_PATH - 1 units so the terminator fits at index count.
    const std::size_t count = std::min<std::size_t>(name.size(), MAX_PATH - 1);
    std::copy_n(name.begin(), count, data->cFileName);
    data->cFileName[count] = u'\0';
}

// Reads the folder into the snapshot; false with the last error set.
bool read_folder(const std::string& folder, std::u16string_view name_pattern, find_object& search)
{
    const directory_stream stream(folder);
    if (stream.get() == nullptr) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : win32::error_from_errno(errno));
        return false;
    }
    const int dir_fd = ::dirfd(stream.get());
    const bool match_all = name_pattern == u"*";
    std::vector<entry> dots;
    for (;;) {
        // readdir returns null both at the end and on error, and only errno tells the two apart,
        // so errno is cleared before each call.
        errno = 0;
        const dirent* d = ::readdir(stream.get());
        if (d == nullptr) {
            if (errno == 0)
                break;
            SetLastError(win32::error_from_errno(errno));
            return false;
        }
        const std::string_view name(d->d_name);
        const bool dot = name == "." || name == "..";
        // Such a name is skipped because is_separator treats '\\' as a separator, so
        // FindFirstFileW would split the name if it were passed back as a pattern.
        if (name.find('\\') != std::string_view::npos)
            continue;
        const auto offset = static_cast<std::uint32_t>(search.names.size());
        // Appended before the checks so matches() sees the UTF-16 form; a rejected name is cut off
        // again by the resize, which leaves the buffer as it was.
        append_name(search.names, name);
        // "." and ".." are marked as directories without a stat, but they must still match the
        // pattern.
        const entry e{offset, static_cast<std::uint32_t>(search.names.size() - offset),
                      dot ? FILE_ATTRIBUTE_DIRECTORY : attributes_of(dir_fd, *d)};
        if (e.attributes == 0 || (!match_all && !matches(name_pattern, search.name(e)))) {
            search.names.resize(offset);
            continue;
        }
        (dot ? dots : search.entries).push_back(e);
    }
    sort_entries(search);
    // Sorting by length puts "." before "..", and the insert places both ahead of the sorted
    // names.
    std::sort(dots.begin(), dots.end(), [&search](const entry& a, const entry& b) {
        return search.name(a).size() < search.name(b).size();
    });
    search.entries.insert(search.entries.begin(), dots.begin(), dots.end());
    // Names in listing order, so that walking the search reads memory in sequence.
    std::u16string ordered;
    ordered.reserve(search.names.size());
    for (entry& e : search.entries) {
        const std::u16string_view name = search.name(e);
        e.offset = static_cast<std::uint32_t>(ordered.size());
        ordered.append(name);
    }
    search.names = std::move(ordered);
    return true;
}

} // namespace

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data)
{
    if (pattern == nullptr || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::u16string_view whole(pattern);
    // Scans back to just past the last '\\' or '/'; what follows is the name pattern, which a
    // trailing separator leaves empty.
    std::size_t split = whole.size();
    while (split > 0 && !is_separator(whole[split - 1]))
        --split;
    const std::u16string_view name_pattern = whole.substr(split);
    if (name_pattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // "pics\*" lists pics, "\*" the root, "*" the current folder.
    const std::u16string_view folder =
        split == 0 ? u"." : (split == 1 ? whole.substr(0, 1) : whole.substr(0, split - 1));
    // For "a\b\*.jpg", split is 4, which gives the folder "a\b" and the pattern "*.jpg"; with
    // split 1, the lone separator is kept as the folder so that the root does not become an empty
    // path.
    const auto native = win32::to_native_path(folder);
    // The name pattern is converted only to check that it is accepted; matching uses its UTF-16
    // form.
    if (!native || !win32::to_native_path(name_pattern)) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_shared<find_object>();
    if (!read_folder(*native, name_pattern, *search))
        return INVALID_HANDLE_VALUE;
    // A folder with no matching entry fails here, and no handle is opened.
    if (search->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    fill(*search, search->entries[0], data);
    search->next = 1;
    return win32::open_handle(std::move(search));
}

BOOL FindNextFileW(HANDLE handle, WIN32_FIND_DATAW* data)
{
    if (data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto search = win32::find_handle_as<find_object>(handle);
    if (!search) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // After the last entry, every further call fails the same way; the handle stays registered
    // until FindClose.
    if (search->next >= search->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    fill(*search, search->entries[search->next++], data);
    return TRUE;
}

BOOL FindClose(HANDLE handle)
{
    // Checking the type first keeps FindClose from closing a file handle from CreateFileW.
    if (!win32::find_handle_as<find_object>(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(handle);
}
