/*
 * Keeps every live kernel object in one process-wide map keyed by its own address, which also
 * serves as its HANDLE. open_handle enters an object, find_handle lends a shared reference, and
 * take_handle removes the entry and hands the table's reference to the caller. One mutex guards
 * every access to the map.
 */
#include "win32/handle.h"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace win32 {
namespace {

struct handle_table {
    std::mutex mutex;
    std::unordered_map<HANDLE, std::shared_ptr<kernel_object>> objects;
};

// Built on first use; initialisation of a function-local static is thread-safe.
handle_table& table()
{
    static handle_table instance;
    return instance;
}

} // namespace

HANDLE open_handle(std::shared_ptr<kernel_object> object)
{
    if (!object)
        return nullptr;
    HANDLE const handle = object.get();
    handle_table& t = table();
    const std::lock_guard lock(t.mutex);
    // The table holds a reference, so the address cannot be reused by another object while the
    // entry exists, which keeps keys unique.
    t.objects.emplace(handle, std::move(object));
    return handle;
}

std::shared_ptr<kernel_object> find_handle(HANDLE handle)
{
    handle_table& t = table();
    const std::lock_guard lock(t.mutex);
    const auto found = t.objects.find(handle);
    return found == t.objects.end() ? nullptr : found->second;
}

std::shared_ptr<kernel_object> take_handle(HANDLE handle)
{
    handle_table& t = table();
    const std::lock_guard lock(t.mutex);
    const auto found = t.objects.find(handle);
    if (found == t.objects.end())
        return nullptr;
    // Moved out before erase so the object outlives its entry and is destroyed by the caller, not
    // under the lock.
    std::shared_ptr<kernel_object> object = std::move(found->second);
    t.objects.erase(found);
    return object;
}

std::size_t open_handle_count()
{
    handle_table& t = table();
    const std::lock_guard lock(t.mutex);
    return t.objects.size();
}

} // namespace win32

BOOL CloseHandle(HANDLE handle)
{
    // The object is destroyed here, outside the table's lock, unless a caller of
    // find_handle still holds it.
    if (!win32::take_handle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
