/*
 * Answers SHGetKnownFolderPath by resolving four folder ids to the user's XDG locations. The call
 * first checks the injected test failure, then find_folder validates the id and folder_path picks
 * the source: the environment, user-dirs.dirs or the account's home. The path is then trimmed and
 * checked, verified or created as the flags ask, converted to the library's UTF-16 form and copied
 * into task memory. The only shared state is the atomic injected failure, which tests set and
 * every call reads first.
 */
#include "win32/shell.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "win32/native_path.h"
#include "win32/system_error.h"

namespace {

// S_OK means no failure is injected; read and written without a lock from any thread.
std::atomic<HRESULT> injected_failure{S_OK};

bool is_absolute(const std::string& path)
{
    return !path.empty() && path.front() == '/';
}

std::optional<std::string> environment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

std::optional<std::string> home_folder()
{
    // An empty or relative HOME is ignored, and the account database is asked instead.
    if (auto home = environment("HOME"); home && is_absolute(*home))
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && is_absolute(found->pw_dir))
        return std::string(found->pw_dir);
    return std::nullopt;
}

// An XDG base directory: the variable when it holds an absolute path, else the default
// under the home folder.
std::optional<std::string> base_directory(const char* variable, const char* below_home)
{
    if (auto value = environment(variable); value && is_absolute(*value))
        return value;
    const auto home = home_folder();
    if (!home)
        return std::nullopt;
    return *home + "/" + below_home;
}

// The value of `key` in user-dirs.dirs: lines of the form KEY="$HOME/name" or KEY="/path",
// with backslash escapes inside the quotes.
std::optional<std::string> user_directory(const std::string& key)
{
    const auto config = base_directory("XDG_CONFIG_HOME", ".config");
    const auto home = home_folder();
    if (!config || !home)
        return std::nullopt;
    std::ifstream file(*config + "/user-dirs.dirs");
    std::string line;
    std::optional<std::string> result;
    // Every line is read and the last match wins. A line matches only when, after leading blanks,
    // it starts with the key followed directly by '="'; XDG_DESKTOP_DIR="$HOME/Desk" gives the
    // home folder plus "/Desk".
    while (std::getline(file, line)) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::size_t pos = start + key.size();
        if (line.compare(pos, 2, "=\"") != 0)
            continue;
        pos += 2;
        std::string value;
        bool closed = false;
        for (; pos < line.size(); ++pos) {
            // A backslash takes the next character literally; a backslash in last place is kept as
            // it is.
            if (line[pos] == '\\' && pos + 1 < line.size()) {
                value += line[++pos];
            } else if (line[pos] == '"') {
                closed = true;
                break;
            } else {
                value += line[pos];
            }
        }
        // A value with no closing quote is skipped, as is one that neither starts with $HOME nor
        // is absolute.
        if (!closed)
            continue;
        if (value.starts_with("$HOME"))
            result = *home + value.substr(5);
        else if (is_absolute(value))
            result = value;
    }
    return result;
}

std::optional<std::string> folder_path(REFKNOWNFOLDERID id)
{
    if (id == FOLDERID_LocalAppData)
        return base_directory("XDG_DATA_HOME", ".local/share");
    if (id == FOLDERID_Profile)
        return home_folder();
    // Only Documents and Desktop get here, because find_folder refuses every other id first.
    const char* key = id == FOLDERID_Documents ? "XDG_DOCUMENTS_DIR" : "XDG_DESKTOP_DIR";
    const char* fallback = id == FOLDERID_Documents ? "Documents" : "Desktop";
    if (auto configured = user_directory(key))
        return configured;
    const auto home = home_folder();
    if (!home)
        return std::nullopt;
    return *home + "/" + fallback;
}

std::string without_trailing_slashes(std::string path)
{
    // Stops at size one so the root stays "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

bool is_directory(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes the folder and its missing parents; 0 or the errno of the step that failed.
int create_folder(const std::string& path, mode_t mode)
{
    // Steps through each '/' after the leading one, so for /a/b/c it makes /a, then /a/b, then
    // /a/b/c once end is npos and substr takes the whole path. An existing level passes only when
    // it is a directory.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string level = path.substr(0, end);
        if (::mkdir(level.c_str(), mode) != 0 && errno != EEXIST)
            return errno;
        if (!is_directory(level))
            return ENOTDIR;
        if (end == std::string::npos)
            return 0;
    }
}

HRESULT find_folder(REFKNOWNFOLDERID id, DWORD flags, std::u16string& result)
{
    if (id != FOLDERID_LocalAppData && id != FOLDERID_Documents && id != FOLDERID_Desktop &&
        id != FOLDERID_Profile)
        return E_INVALIDARG;
    const auto found = folder_path(id);
    if (!found)
        return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    const std::string path = without_trailing_slashes(*found);
    // The library writes backslashes as separators: a name holding one could not be
    // reached again.
    if (path.find('\\') != std::string::npos || path.find('\0') != std::string::npos)
        return HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
    // With KF_FLAG_DONT_VERIFY nothing is looked at or created, even when KF_FLAG_CREATE is set
    // too.
    if ((flags & KF_FLAG_DONT_VERIFY) == 0 && !is_directory(path)) {
        if ((flags & KF_FLAG_CREATE) == 0)
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        // Local application data is made private to the user; the mode applies to every missing
        // parent as well.
        const mode_t mode = id == FOLDERID_LocalAppData ? 0700 : 0755;
        // hresult_from_errno also records the code as the thread's last error.
        if (const int error = create_folder(path, mode); error != 0)
            return win32::hresult_from_errno(error);
    }
    result = win32::from_native_name(path);
    return S_OK;
}

} // namespace

HRESULT SHGetKnownFolderPath(REFKNOWNFOLDERID id, DWORD flags, HANDLE /*token*/, PWSTR* path)
{
    if (path == nullptr)
        return E_INVALIDARG;
    *path = nullptr;
    // Checked after *path is cleared, so an injected failure still leaves null behind.
    if (const HRESULT injected = injected_failure.load(); injected != S_OK)
        return injected;
    std::u16string folder;
    if (const HRESULT hr = find_folder(id, flags, folder); hr != S_OK)
        return hr;
    *path = win32::task_memory_copy(folder);
    // task_memory_copy gives null only when allocation fails.
    return *path == nullptr ? E_OUTOFMEMORY : S_OK;
}

namespace win32::test_hooks {
void set_known_folder_failure(HRESULT result)
{
    injected_failure.store(result);
}
} // namespace win32::test_hooks
