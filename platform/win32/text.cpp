/*
 * Implements the two code page conversions over the utf helpers. Each checks its arguments,
 * converts the whole source at once, and then deliver either copies the result or reports the size
 * it needs. CP_ACP is handled as UTF-8 too, and flags and the default character are not used.
 */
#include "win32/text.h"

#include <cstring>
#include <string>

#include "win32/utf.h"

namespace {
bool known_code_page(UINT code_page) { return code_page == CP_UTF8 || code_page == CP_ACP; }

// Capacity 0 is a size query: the needed count comes back and nothing is written. Otherwise the
// result must fit whole, or nothing is copied and 0 comes back with ERROR_INSUFFICIENT_BUFFER.
template <typename Out>
int deliver(const Out& converted, typename Out::value_type* target, int capacity)
{
    // A count above INT_MAX could not be returned as int.
    if (converted.size() > 0x7FFFFFFFu) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const int needed = static_cast<int>(converted.size());
    if (capacity == 0)
        return needed;
    if (needed > capacity) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(target, converted.data(), converted.size() * sizeof(typename Out::value_type));
    return needed;
}
} // namespace

int MultiByteToWideChar(UINT code_page, DWORD /*flags*/, LPCSTR source, int source_length,
                        LPWSTR target, int target_capacity)
{
    if (!known_code_page(code_page) || source == nullptr || source_length == 0 ||
        source_length < -1 || target_capacity < 0 || (target == nullptr && target_capacity != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // -1 means zero-terminated and counts the terminator, so "abc" gives length 4 and the output
    // holds its zero; an explicit length adds no terminator.
    const std::size_t length =
        source_length == -1 ? std::strlen(source) + 1 : static_cast<std::size_t>(source_length);
    return deliver(win32::utf::utf8_to_utf16(std::string_view(source, length)), target,
                   target_capacity);
}

int WideCharToMultiByte(UINT code_page, DWORD /*flags*/, LPCWSTR source, int source_length,
                        LPSTR target, int target_capacity, LPCSTR /*default_char*/,
                        BOOL* used_default_char)
{
    if (!known_code_page(code_page) || source == nullptr || source_length == 0 ||
        source_length < -1 || target_capacity < 0 || (target == nullptr && target_capacity != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::size_t length = source_length == -1
                                   ? std::char_traits<char16_t>::length(source) + 1
                                   : static_cast<std::size_t>(source_length);
    // Reset to FALSE before converting; nothing here sets it to TRUE.
    if (used_default_char)
        *used_default_char = FALSE;
    return deliver(win32::utf::utf16_to_utf8(std::u16string_view(source, length)), target,
                   target_capacity);
}
