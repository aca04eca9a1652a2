// Escaping and unescaping of JSON names and strings, unit by unit.
#include <gtest/gtest.h>

#include <array>

#include "trovix/json/escape.h"

namespace {

using trovix::u16string;
using trovix::json::json_escape;
using trovix::json::json_unescape;

struct escape_case {
    u16string source;
    u16string escaped;
};

TEST(JsonEscape, Table)
{
    const escape_case cases[] = {
        {u"", u""},
        {u"a/b", u"a\\/b"},
        {u"\"", u"\\\""},
        {u"back\\slash", u"back\\\\slash"},
        {u"Caf\u00E9", u"Caf\\u00E9"},
        {u"\U0001F600", u"\\uD83D\\uDE00"},
        {u"\x7F", u"\\u007F"},
        {u"\x0B", u"\\u000B"},
        {u16string(1, 0), u"\\u0000"},
        {u"\b\t\n\f\r", u"\\b\\t\\n\\f\\r"},
        {u"it's ~", u"it's ~"},
        {u"\uFFFF", u"\\uFFFF"},
        // White space at the ends would be trimmed by the reader.
        {u" x y ", u"\\u0020x y\\u0020"},
        {u" ", u"\\u0020"},
        {u"\t", u"\\t"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(json_escape(c.source), c.escaped);
        EXPECT_EQ(json_unescape(c.escaped), c.source);
    }
}

// Tries every 16-bit unit, lone surrogates included, between two letters and alone; the output may
// hold only printable ASCII 0x20 to 0x7E and must unescape to the input.
TEST(JsonEscape, OutputIsPrintableAsciiAndRoundTripsEveryUnit)
{
    for (unsigned u = 0; u <= 0xFFFF; ++u) {
        const u16string source{u'a', static_cast<char16_t>(u), u'b'};
        const u16string alone(1, static_cast<char16_t>(u));
        const u16string escaped = json_escape(source);
        for (const char16_t unit : escaped)
            ASSERT_TRUE(unit >= 0x20 && unit <= 0x7E) << "unit " << u;
        ASSERT_EQ(json_unescape(escaped), source) << "unit " << u;
        ASSERT_EQ(json_unescape(json_escape(alone)), alone) << "unit " << u;
    }
}

TEST(JsonUnescape, MalformedAndShortEscapes)
{
    const escape_case cases[] = {
        {u"\\u00e9", u"\u00E9"},
        {u"\\u00E9", u"\u00E9"},
        {u"\\u41", u"A"},
        {u"\\u41Z", u"AZ"},
        {u"\\u12345", u"\u12345"},
        {u"\\uZZ", u"?ZZ"},
        {u"\\x41", u"?41"},
        {u"\\q", u"?"},
        {u"\\U0041", u"?0041"},
        {u"\\'", u"?"},
        {u"ab\\", u"ab?"},
        {u"ab\\u", u"ab?"},
        {u"\\u0000", u16string(1, 0)},
        {u"\\uD800", u"\xD800"},
        // Only ASCII hexadecimal digits count: U+0141 ends the digits.
        {u"\\u12\u0141", u"\u0012\u0141"},
        {u"\\/\\\"\\\\", u"/\"\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(json_unescape(c.source), c.escaped) << "case of length " << c.source.size();
}

TEST(JsonHex, ParseAndFormat)
{
    using trovix::json::format_hex16;
    using trovix::json::format_hex4;
    using trovix::json::parse_hex16;

    std::uint16_t value = 0x3F;
    const u16string digits = u"1aBc9";
    // An empty run or a null start returns value unchanged; with five digits only the last four
    // count, giving 0xABC9.
    EXPECT_EQ(parse_hex16(value, digits.data(), digits.data()), 0x3F); // empty run
    EXPECT_EQ(parse_hex16(value, nullptr, digits.data() + 1), 0x3F);
    EXPECT_EQ(parse_hex16(value, digits.data(), digits.data() + 4), 0x1ABC);
    // Only the last four digits count.
    EXPECT_EQ(parse_hex16(value, digits.data(), digits.data() + 5), 0xABC9);

    u16string out = u"old";
    // out is replaced, not appended to; in these calls the third argument pads to four digits, the
    // fourth gives lowercase, and with both false 0 gives an empty string.
    format_hex4(out, 0xE9, true, false);
    EXPECT_EQ(out, u"00E9");
    format_hex4(out, 0, true, false);
    EXPECT_EQ(out, u"0000");
    format_hex4(out, 0xABCD, false, true);
    EXPECT_EQ(out, u"abcd");
    format_hex4(out, 0x2F, false, false);
    EXPECT_EQ(out, u"2F");
    format_hex4(out, 0, false, false);
    EXPECT_EQ(out, u"");

    std::array<char16_t, 6> buffer{};
    char16_t* const end = buffer.data() + buffer.size();
    // Digits are written backwards so they end at end, and the first digit is returned; an empty
    // or null range returns its start, and 0 unpadded writes nothing and returns end.
    EXPECT_EQ(format_hex16(buffer.data(), buffer.data(), 1, false, true), buffer.data());
    EXPECT_EQ(format_hex16(nullptr, end, 1, false, true), nullptr);
    EXPECT_EQ(format_hex16(buffer.data(), end, 0, false, false), end);
    char16_t* first = format_hex16(buffer.data(), end, 0xbeef, true, false);
    EXPECT_EQ(u16string(first, end), u"beef");
    first = format_hex16(buffer.data(), end, 0x1F, false, true);
    EXPECT_EQ(u16string(first, end), u"00001F");
    // A buffer too small keeps the low digits.
    first = format_hex16(buffer.data() + 4, end, 0x1234, false, false);
    EXPECT_EQ(u16string(first, end), u"34");
}

} // namespace
