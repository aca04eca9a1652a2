#pragma once
// Hand-over of encoded strings to the form library's string.

#include "trovix/ustring.h"
#include "vcl/core/ustring.h"

namespace trovix {

System::UnicodeString unicode_string_from_range(const char16_t* first, const char16_t* last);
System::UnicodeString to_unicode_string(const u16string& text);
System::UnicodeString utf8_to_unicode_string(const u8string& text);
System::UnicodeString utf16_to_unicode_string(const u16string& text);
u16string copy_utf16(const u16string& text);

} // namespace trovix
