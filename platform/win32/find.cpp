#include "win32/find.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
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

struct entry {
    std::uint32_t offset; // into the name buffer
    std::uint32_t length;
    DWORD attributes;
};

// The snapshot of one search; names live in one buffer to keep large folders cheap.
class find_object : public win32::kernel_object {
public:
    std::u16string names;
    std::vector<entry> entries;
    std::size_t next = 0;

    std::u16string_view name(const entry& e) const
    {
        return std::u16string_view(names).substr(e.offset, e.length);
    }
};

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

// Appends the UTF-16 form of a file name; false for a name that is not valid UTF-8.
bool append_name(std::u16string& buffer, std::string_view name)
{
    const bool ascii =
        std::all_of(name.begin(), name.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii) {
        buffer.append(name.begin(), name.end());
        return true;
    }
    const auto wide = win32::from_native_name(name);
    if (!wide)
        return false;
    buffer.append(*wide);
    return true;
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

char16_t fold(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit;
}

bool name_less(std::u16string_view a, std::u16string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char16_t fa = fold(a[i]);
        const char16_t fb = fold(b[i]);
        if (fa != fb)
            return fa < fb;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b; // names differing only in case keep one fixed order
}

void fill(const find_object& search, const entry& e, WIN32_FIND_DATAW* data)
{
    *data = WIN32_FIND_DATAW{};
    data->dwFileAttributes = e.attributes;
    const std::u16string_view name = search.name(e);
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
    std::vector<entry> dots;
    for (;;) {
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
        if (name.find('\\') != std::string_view::npos)
            continue;
        const auto offset = static_cast<std::uint32_t>(search.names.size());
        if (!append_name(search.names, name))
            continue;
        const entry e{offset, static_cast<std::uint32_t>(search.names.size() - offset),
                      dot ? FILE_ATTRIBUTE_DIRECTORY : attributes_of(dir_fd, *d)};
        if (e.attributes == 0 || !matches(name_pattern, search.name(e))) {
            search.names.resize(offset);
            continue;
        }
        (dot ? dots : search.entries).push_back(e);
    }
    std::sort(search.entries.begin(), search.entries.end(),
              [&search](const entry& a, const entry& b) {
                  return name_less(search.name(a), search.name(b));
              });
    std::sort(dots.begin(), dots.end(), [&search](const entry& a, const entry& b) {
        return search.name(a).size() < search.name(b).size();
    });
    search.entries.insert(search.entries.begin(), dots.begin(), dots.end());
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
    const auto native = win32::to_native_path(folder);
    if (!native || !win32::to_native_path(name_pattern)) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_shared<find_object>();
    if (!read_folder(*native, name_pattern, *search))
        return INVALID_HANDLE_VALUE;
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
    if (search->next >= search->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    fill(*search, search->entries[search->next++], data);
    return TRUE;
}

BOOL FindClose(HANDLE handle)
{
    if (!win32::find_handle_as<find_object>(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(handle);
}
