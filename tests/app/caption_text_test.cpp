// Caption bytes without a mark: valid UTF-8 stays, anything else is Windows-1252; and the
// texts that a UTF-8 save without mark must not write bare.
#include <string>

#include <gtest/gtest.h>

#include "app/caption_text.h"
#include "win32/utf.h"

namespace {

// The UTF-8 form of one UTF-16 unit.
std::string Utf8Of(char16_t unit)
{
    return win32::utf::utf16_to_utf8(std::u16string(1, unit));
}

TEST(CaptionText, ValidUtf8StaysAndEverythingElseIsWindows1252)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"ASCII with a NUL", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"UTF-8",
         "Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x82\xAC \xF0\x9F\x98\x80",
         "Gr\xC3\xB6\xC3\x9F"
         "e \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"Latin-1",
         "Gr\xF6\xDF"
         "e",
         "Gr\xC3\xB6\xC3\x9F"
         "e"},
        {"Windows-1252 quotes and euro",
         "\x84"
         "a\x93 \x80",
         "\xE2\x80\x9E"
         "a\xE2\x80\x9C \xE2\x82\xAC"},
        // One stray byte makes the whole text 8-bit: its UTF-8 look-alikes are Latin-1 too.
        {"UTF-8 and one stray byte", "\xC3\xA4\xFC", "\xC3\x83\xC2\xA4\xC3\xBC"},
        {"overlong form", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
        {"cut short", "a\xE2\x82", "a\xC3\xA2\xE2\x80\x9A"},
        {"bytes that look like a mark",
         "\xFF\xFE"
         "ab",
         "\xC3\xBF\xC3\xBE"
         "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CaptionTextOf(c.bytes), c.text);
        EXPECT_TRUE(IsUtf8(CaptionTextOf(c.bytes)));
    }
}

TEST(CaptionText, EveryByteOfWindows1252KeepsACharacterOfItsOwn)
{
    // 80..9F as the code page defines them; 81, 8D, 8F, 90 and 9D, which it leaves
    // undefined, as the C1 controls of the same number. Every other byte is Latin-1.
    const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        const char16_t expected =
            byte >= 0x80 && byte < 0xA0 ? high[byte - 0x80] : static_cast<char16_t>(byte);
        EXPECT_EQ(Windows1252ToUtf8(std::string(1, static_cast<char>(byte))), Utf8Of(expected));
    }
}

TEST(CaptionText, TextsThatBeginLikeAMark)
{
    EXPECT_TRUE(StartsLikeAMark("\xEF\xBB\xBF")); // U+FEFF
    EXPECT_TRUE(StartsLikeAMark("\xEF\xBB\xBF"
                                "ab")); // U+FEFF then text
    EXPECT_TRUE(StartsLikeAMark("\xFF\xFE"
                                "ab")); // kept as bytes by an older run
    EXPECT_TRUE(StartsLikeAMark("\xFE\xFF"));
    EXPECT_FALSE(StartsLikeAMark(""));
    EXPECT_FALSE(StartsLikeAMark("\xEF\xBB"));
    EXPECT_FALSE(StartsLikeAMark("a\xEF\xBB\xBF"));
    EXPECT_FALSE(StartsLikeAMark("\xEF\xBF\xBE")); // U+FFFE is no mark in UTF-8
}

} // namespace
