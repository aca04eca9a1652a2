/*
 * Tests the encoding layer: looking up encodings by id with a fallback row, detecting the encoding
 * from a byte order mark, converting between UTF-8 and UTF-16 in both byte orders, replacing
 * malformed input, and the low-level calls that report lengths. Most tests run a table of cases
 * through one call and compare each result, so a new case needs only a new row.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "trovix/encoding.h"

namespace {

using trovix::u16string;
using trovix::u8string;
using be_string = trovix::_intern::u16be_string;

// Copies the raw storage of a big-endian string, two bytes per unit, so the test sees the byte
// order in memory rather than the unit values.
std::vector<unsigned char> memory_of(const be_string& s)
{
    std::vector<unsigned char> bytes(s.size() * 2);
    std::memcpy(bytes.data(), s.data(), bytes.size());
    return bytes;
}

TEST(EncodingTable, RowsAndFallback)
{
    struct Row {
        std::uint32_t id;
        const char* name;
        std::uint32_t bom_length;
        std::uint32_t code_page;
    };
    const Row rows[] = {{0, "UTF-8", 3, 65001},
                        {1, "UTF-16 LE", 2, 0xF001},
                        {2, "UTF-16 BE", 2, 0xF002},
                        {3, "unknown", 0, 0}};
    for (const auto& row : rows) {
        const auto* info = trovix::get_encoding_info(row.id);
        EXPECT_EQ(info->id, row.id);
        EXPECT_STREQ(info->name, row.name);
        EXPECT_EQ(info->bom_length, row.bom_length);
        EXPECT_EQ(info->code_page, row.code_page);
    }
    // Any id past the known rows, even the largest 32-bit value, falls back to row 3, "unknown".
    EXPECT_EQ(trovix::get_encoding_info(7)->id, 3u);
    EXPECT_EQ(trovix::get_encoding_info(0xFFFFFFFF)->id, 3u);
}

TEST(DetectEncoding, ByByteOrderMark)
{
    struct Case {
        std::string bytes;
        std::uint32_t id;
    };
    // A mark must be complete: two of the three UTF-8 bytes, an empty buffer or a lone 0xFF give
    // id 3. The explicit lengths keep the embedded NUL bytes.
    const Case cases[] = {
        {std::string("\xEF\xBB\xBF\x41"), 0},
        {std::string("\xFF\xFE\x41\x00", 4), 1},
        {std::string("\xFE\xFF\x00\x41", 4), 2},
        {std::string("\xEF\xBB"), 3},
        {std::string(), 3},
        {std::string("abc"), 3},
        {std::string("\xFF"), 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(trovix::detect_encoding(c.bytes.data(), c.bytes.size())->id, c.id)
            << "case of " << c.bytes.size() << " bytes";
}

TEST(StringConversion, RoundTrips)
{
    struct Case {
        u8string utf8;
        u16string utf16;
    };
    const Case cases[] = {
        {u8string(""), u16string(u"")},
        {u8string("plain ASCII"), u16string(u"plain ASCII")},
        {u8string("\xC3\xA4"), u16string(u"\u00E4")},
        {u8string("\xE2\x82\xAC"), u16string(u"\u20AC")},
        {u8string("\xF0\x9F\x98\x80"), u16string(u"\xD83D\xDE00")},
        {u8string("a\0b", 3), u16string(u"a\0b", 3)},
    };
    for (const auto& c : cases) {
        // The targets are filled with other text first, so an equal result shows each conversion
        // replaces the target rather than appending to it.
        u16string wide(u"old tail that must vanish");
        EXPECT_TRUE(trovix::utf8_to_utf16(c.utf8, wide));
        EXPECT_EQ(wide, c.utf16);
        u8string narrow("old tail that must vanish");
        EXPECT_TRUE(trovix::utf16_to_utf8(c.utf16, narrow));
        EXPECT_EQ(narrow, c.utf8);

        be_string big(u"xxxxxxxxxxxxxxxxxxxxxxxxxx");
        EXPECT_TRUE(trovix::utf8_to_utf16be(c.utf8, big));
        // The big-endian string holds one unit per UTF-16 unit; the emoji, for example, gives two
        // units, a surrogate pair.
        ASSERT_EQ(big.size(), c.utf16.size());
        u8string back("junk");
        EXPECT_TRUE(trovix::utf16be_to_utf8(big, back));
        EXPECT_EQ(back, c.utf8);
        EXPECT_EQ(trovix::to_utf16(c.utf8), c.utf16);
    }
}

TEST(StringConversion, BigEndianMemory)
{
    be_string big;
    ASSERT_TRUE(trovix::utf8_to_utf16be(u8string("\xE2\x82\xAC"), big));
    // U+20AC must lie in memory high byte first: 0x20, then 0xAC.
    EXPECT_EQ(memory_of(big), (std::vector<unsigned char>{0x20, 0xAC}));
    ASSERT_TRUE(trovix::utf8_to_utf16be(u8string("\xF0\x9F\x98\x80"), big));
    EXPECT_EQ(memory_of(big), (std::vector<unsigned char>{0xD8, 0x3D, 0xDE, 0x00}));
}

TEST(StringConversion, MalformedUtf8BecomesReplacementCharacters)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::u16string expected;
    };
    // A truncated but well-begun sequence gives one replacement, as "\xE2\x82" shows, while
    // overlong forms, encoded surrogates, values above U+10FFFF and F5 leads give one per byte.
    const Case cases[] = {
        {"lone FF",
         "a\xFF"
         "b",
         u"a\uFFFDb"},
        {"stray continuation", "\x80\x80", u"\uFFFD\uFFFD"},
        {"truncated three-byte", "\xE2\x82", u"\uFFFD"},
        {"truncated then ASCII", "\xE2\x82x", u"\uFFFDx"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"F5 lead", "\xF5\x80", u"\uFFFD\uFFFD"},
        {"largest valid", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
    };
    for (const auto& c : cases) {
        u16string wide;
        EXPECT_TRUE(trovix::utf8_to_utf16(u8string(c.bytes), wide)) << c.what;
        EXPECT_EQ(std::u16string(wide), c.expected) << c.what;
    }
}

TEST(StringConversion, UnpairedSurrogatesBecomeReplacementBytes)
{
    // Each of a lone high surrogate, a lone low surrogate, and a high surrogate between letters
    // must appear as the UTF-8 bytes of U+FFFD.
    for (const u16string& source : {u16string(u"\xD800"), u16string(u"\xDC00"),
                                    u16string(u"a\xD83D"
                                              "b")}) {
        u8string narrow;
        EXPECT_TRUE(trovix::utf16_to_utf8(source, narrow));
        EXPECT_NE(narrow.find("\xEF\xBF\xBD"), std::string::npos);
    }
}

TEST(StringConversion, EmptySourceClearsTheTarget)
{
    u16string wide(u"text");
    EXPECT_TRUE(trovix::utf8_to_utf16(u8string(), wide));
    EXPECT_TRUE(wide.empty());
    EXPECT_TRUE(trovix::to_utf16(u8string()).empty());
}

TEST(ConvertUtf16, LengthsAndPairs)
{
    const char16_t source[] = {0x0041, 0x20AC, 0xD83D};
    char16_t target[3] = {};
    // The fields in order are the source encoding, the source and its length, and the target
    // encoding, the target and its length; a null target asks only for a length.
    trovix::convert_request request{trovix::get_encoding_info(1), source,  3,
                                    trovix::get_encoding_info(0), nullptr, 0};
    // Without a target the source length is returned even for a pair it cannot convert.
    EXPECT_EQ(trovix::convert_utf16(request), 3u);
    request.target = target;
    request.target_length = 3;
    EXPECT_EQ(trovix::convert_utf16(request), 0u);

    // Converting from LE to BE swaps the bytes of each unit: 0x0041 becomes 0x4100 and 0x20AC
    // becomes 0xAC20. Only target_length units are written, and that count is returned.
    request.to = trovix::get_encoding_info(2);
    request.target_length = 2;
    EXPECT_EQ(trovix::convert_utf16(request), 2u);
    EXPECT_EQ(target[0], 0x4100);
    EXPECT_EQ(target[1], 0xAC20);

    // Without a target encoding the call returns 0.
    request.to = nullptr;
    EXPECT_EQ(trovix::convert_utf16(request), 0u);
}

TEST(CodePageCalls, TargetTooSmallAndNullSource)
{
    const auto* utf8 = trovix::get_encoding_info(0);
    char16_t target[2];
    // A null target asks for the length needed, here 3. A target too small, a null source or a
    // zero length each give 0, and the euro's three UTF-8 bytes do not fit in two.
    EXPECT_EQ(trovix::multi_byte_to_wide(utf8, "abc", 3, nullptr, 0), 3u);
    EXPECT_EQ(trovix::multi_byte_to_wide(utf8, "abc", 3, target, 2), 0u);
    EXPECT_EQ(trovix::multi_byte_to_wide(utf8, nullptr, 3, target, 2), 0u);
    EXPECT_EQ(trovix::multi_byte_to_wide(utf8, "abc", 0, target, 2), 0u);
    char narrow[2];
    EXPECT_EQ(trovix::wide_to_multi_byte(utf8, u"\u20AC", 1, nullptr, 0), 3u);
    EXPECT_EQ(trovix::wide_to_multi_byte(utf8, u"\u20AC", 1, narrow, 2), 0u);
}

} // namespace
