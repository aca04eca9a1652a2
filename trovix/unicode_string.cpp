/*
 * Builds the form library's string from UTF-16 units; every entry point ends in
 * unicode_string_from_range, and UTF-8 text first passes through to_utf16.
 */
#include "trovix/unicode_string.h"

#include "trovix/encoding.h"

namespace trovix {

System::UnicodeString unicode_string_from_range(const char16_t* first, const char16_t* last)
{
    return System::UnicodeString(std::u16string(first, last));
}

System::UnicodeString to_unicode_string(const u16string& text)
{
    return unicode_string_from_range(text.data(), text.data() + text.size());
}

System::UnicodeString utf8_to_unicode_string(const u8string& text)
{
    return to_unicode_string(to_utf16(text));
}

System::UnicodeString utf16_to_unicode_string(const u16string& text)
{
    return to_unicode_string(copy_utf16(text));
}

// Returns its input as a separate copy, so utf16_to_unicode_string copies the text once more
// before the range copy.
u16string copy_utf16(const u16string& text)
{
    return text;
}

} // namespace trovix
