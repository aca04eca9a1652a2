#pragma once
// Escaping of the text between the quotes of a JSON name or string. Both directions work
// on UTF-16 code units one at a time; surrogates are never paired or checked here.

#include <cstdint>

#include "trovix/ustring.h"

namespace trovix::json {

// The escaped text holds only printable ASCII (0x20..0x7E). A space at either end is
// written as \u0020, because the reader drops unescaped white space at both ends.
u16string json_escape(const u16string& source);

// Decodes the escapes of raw text; an escape that cannot be read becomes '?'.
u16string json_unescape(const u16string& raw);

// `position` stands on a backslash; returns the decoded unit and leaves `position` just
// after what the escape consumed (never past `end`).
char16_t read_escape(u16string::const_iterator& position, u16string::const_iterator end);

// Reads up to the last four hexadecimal digits of [begin, end) into `value`; an empty or
// null run leaves `value` as it was.
std::uint16_t& parse_hex16(std::uint16_t& value, const char16_t* begin, const char16_t* end);

// Writes the digits of `value` backwards from `end`. With `zero_fill` the rest of the
// buffer becomes '0' and `begin` is returned, otherwise the first digit written (`end`
// for 0). A null or empty buffer gives `begin`.
char16_t* format_hex16(char16_t* begin, char16_t* end, std::uint16_t value, bool lower_case,
                       bool zero_fill);

// `out` becomes the hexadecimal digits of `value` (at most four). Note the flag order.
void format_hex4(u16string& out, std::uint16_t value, bool zero_fill, bool lower_case);

} // namespace trovix::json
