/*
 * Converts between library paths (UTF-16, either separator) and OS paths (UTF-8, '/'), leaving the
 * encoding work to the byte-keeping utf helpers.
 */
#include "win32/native_path.h"

#include "win32/utf.h"

namespace win32 {

std::optional<std::string> to_native_path(std::u16string_view path)
{
    // Checked before conversion, since an embedded zero would cut the OS path short.
    if (path.find(u'\0') != std::u16string_view::npos)
        return std::nullopt;
    bool valid = true;
    std::string native = utf::utf16_to_utf8_keeping_bytes(path, &valid);
    if (!valid)
        return std::nullopt;
    for (char& c : native)
        if (c == '\\')
            c = '/';
    return native;
}

std::optional<std::string> to_native_path(const char16_t* path)
{
    if (path == nullptr)
        return std::nullopt;
    return to_native_path(std::u16string_view(path));
}

std::u16string from_native_name(std::string_view name)
{
    return utf::utf8_to_utf16_keeping_bytes(name);
}

} // namespace win32
