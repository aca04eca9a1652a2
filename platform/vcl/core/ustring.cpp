/*
 * Builds the 16-bit string from zero-terminated UTF-8 and converts it back, through the win32 UTF
 * helpers.
 */
#include "vcl/core/ustring.h"

#include <cstring>

#include "win32/utf.h"

namespace System {

UnicodeString::UnicodeString(const char* utf8)
{
    if (utf8 != nullptr)
        text_ = win32::utf::utf8_to_utf16(std::string_view(utf8, std::strlen(utf8)));
}

std::string UnicodeString::utf8() const { return win32::utf::utf16_to_utf8(text_); }

} // namespace System
