/*
 * Out-of-line wrappers around the encoded-string operator+ overloads, so callers get same-encoding
 * sums without instantiating the templates.
 */
#include "trovix/ustring.h"

namespace trovix {

u16string concat_utf16(const u16string& left, const u16string& right)
{
    return left + right;
}
u8string concat_utf8(const u8string& left, const u8string& right)
{
    return left + right;
}
u16string prepend_char(char16_t unit, const u16string& text)
{
    return unit + text;
}

} // namespace trovix
