#include "trovix/json/escape.h"

#include <array>
#include <string_view>

namespace trovix::json {

namespace {

// Index 0..15 is the digit value; 16..21 are the lower-case letters a..f.
constexpr std::u16string_view digits = u"0123456789ABCDEFabcdef";
constexpr char16_t replacement = u'?';
constexpr char16_t backslash = u'\\';

// The digit value of a unit, or -1 when it is no hexadecimal digit.
int digit_value(char16_t unit) noexcept
{
    // Example: 'A' is at index 10 and 'a' at index 16, and both give 10.
    const auto index = digits.find(unit);
    if (index == std::u16string_view::npos)
        return -1;
    return static_cast<int>(index < 16 ? index : index - 6);
}

void append_unicode_escape(u16string& out, char16_t unit)
{
    u16string hex;
    format_hex4(hex, unit, true, false);
    out += backslash;
    out += u'u';
    out += hex;
}

// The short form of a unit, or 0 when it has none.
char16_t short_escape(char16_t unit) noexcept
{
    switch (unit) {
    case u'"':
    case u'/':
    case u'\\':
        return unit;
    case 0x08:
        return u'b';
    case 0x09:
        return u't';
    case 0x0A:
        return u'n';
    case 0x0C:
        return u'f';
    case 0x0D:
        return u'r';
    default:
        return 0;
    }
}

} // namespace

u16string json_escape(const u16string& source)
{
    u16string result;
    if (source.empty())
        return result;
    result.reserve(source.capacity());
    const std::size_t last = source.size() - 1;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char16_t unit = source[i];
        if (const char16_t letter = short_escape(unit)) {
            result += backslash;
            result += letter;
        } else if (unit < 0x20 || unit > 0x7E || (unit == u' ' && (i == 0 || i == last))) {
            append_unicode_escape(result, unit);
        } else {
            result += unit;
        }
    }
    return result;
}

u16string json_unescape(const u16string& raw)
{
    u16string result;
    if (raw.empty())
        return result;
    result.reserve(raw.capacity());
    auto position = raw.cbegin();
    const auto end = raw.cend();
    while (position != end) {
        if (*position == backslash) {
            // read_escape consumes the backslash and its escape; a trailing backslash gives '?'.
            result += read_escape(position, end);
        } else {
            result += *position;
            ++position;
        }
    }
    return result;
}

// Entered on the backslash and leaves position just past the escape. An unknown letter becomes '?'
// and is consumed.
char16_t read_escape(u16string::const_iterator& position, u16string::const_iterator end)
{
    ++position;
    if (position == end)
        return replacement;
    char16_t result = replacement;
    switch (const char16_t e = *position) {
    case u'"':
    case u'/':
    case u'\\':
        result = e;
        break;
    case u'b':
        result = 0x08;
        break;
    case u'f':
        result = 0x0C;
        break;
    case u'n':
        result = 0x0A;
        break;
    case u'r':
        result = 0x0D;
        break;
    case u't':
        result = 0x09;
        break;
    case u'u': {
        ++position;
        const auto first = position;
        for (int n = 0; n < 4 && position != end && digit_value(*position) >= 0; ++n)
            ++position;
        std::uint16_t value = replacement;
        parse_hex16(value, std::to_address(first), std::to_address(first) + (position - first));
        return static_cast<char16_t>(value);
    }
    default:
        break;
    }
    ++position;
    return result;
}

// Reads from the right end, so only the last four units count: "12345" gives 0x2345. A non-digit
// counts as 0; an empty or null range leaves value unchanged.
std::uint16_t& parse_hex16(std::uint16_t& value, const char16_t* begin, const char16_t* end)
{
    if (begin == nullptr || !(begin < end))
        return value;
    unsigned result = 0;
    unsigned shift = 0;
    for (const char16_t* p = end; p != begin && shift < 16; shift += 4) {
        --p;
        const int digit = digit_value(*p);
        result |= static_cast<unsigned>(digit < 0 ? 0 : digit) << shift;
    }
    value = static_cast<std::uint16_t>(result);
    return value;
}

// Fills from the end backwards; digits that do not fit are dropped from the high end. Without
// zero_fill it returns the first written unit, so value 0 writes nothing and returns end.
char16_t* format_hex16(char16_t* begin, char16_t* end, std::uint16_t value, bool lower_case,
                       bool zero_fill)
{
    if (begin == nullptr || !(begin < end))
        return begin;
    char16_t* p = end;
    unsigned rest = value;
    while (rest != 0 && p != begin) {
        const unsigned d = rest & 0xF;
        *--p = digits[lower_case && d >= 10 ? d + 6 : d];
        rest >>= 4;
    }
    if (!zero_fill)
        return p;
    while (p != begin)
        *--p = u'0';
    return begin;
}

void format_hex4(u16string& out, std::uint16_t value, bool zero_fill, bool lower_case)
{
    std::array<char16_t, 4> buffer{};
    char16_t* const end = buffer.data() + buffer.size();
    const char16_t* first = format_hex16(buffer.data(), end, value, lower_case, zero_fill);
    if (first == nullptr)
        first = buffer.data();
    // With zero_fill false and value 0 the output becomes empty.
    out.assign(first, static_cast<std::size_t>(end - first));
}

} // namespace trovix::json
