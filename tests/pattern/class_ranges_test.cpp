// Wide class ranges, which PCRE2 compiles code point by code point when case does not
// count, are refused before compiling: "zu groß" at the class that goes over.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pattern/DIDIDIRUVIDOZEV.h"

namespace {

std::int32_t validate(const std::u16string& pattern)
{
    // The length is passed in UTF-16 units, not characters.
    return DIDIDIRUVIDOZEV_Validate(pattern.c_str(), static_cast<std::int32_t>(pattern.size()));
}

std::u16string times(const std::u16string& unit, int count)
{
    std::u16string text;
    for (int i = 0; i < count; ++i)
        text += unit;
    return text;
}

std::u16string decimal(std::size_t value)
{
    const std::string digits = std::to_string(value);
    // Digits are ASCII, so each char widens to one UTF-16 unit unchanged.
    return {digits.begin(), digits.end()};
}

// Characters, a surrogate pair counting once.
std::size_t characters(const std::u16string& text)
{
    std::size_t count = 0;
    for (const char16_t unit : text)
        count += !(unit >= 0xDC00 && unit <= 0xDFFF);
    return count;
}

struct range_case {
    const char* what;
    std::u16string head; // options in front of the classes
    std::u16string unit; // one class (or look-alike) spanning most of Unicode
    // False for look-alikes that hold no range, such as escaped or quoted brackets and hyphens and
    // comments, so five of them must still validate.
    bool counts;         // whether five of them are refused
};

TEST(ClassRanges, FourWideRangesCompileTheFifthIsTooLarge)
{
    const std::vector<range_case> cases = {
        {"hexadecimal ends", u"(?i)", u"[\\x{100}-\\x{10FFFF}]", true},
        {"negated class", u"(?i)", u"[^\\x{100}-\\x{10FFFF}]", true},
        {"octal ends", u"(?i)", u"[\\o{400}-\\o{4177777}]", true},
        {"named code points", u"(?i)", u"[\\N{U+100}-\\N{U+10FFFF}]", true},
        {"a literal pair as an end", u"(?i)", u"[\\x{100}-\U0010FFFD]", true},
        {"quoted ends", u"(?i)", u"[\\Q\u0100\\E-\\x{10FFFF}]", true},
        {"white space as an end", u"(?i)", u"[ -\\x{10FFFF}]", true},
        {"white space ignored under (?xx)", u"(?ixx)", u"[\\x{100} - \\x{10FFFF}]", true},
        {"after other items", u"(?i)", u"[\\d[:alpha:]\\p{L}a-z\\x{100}-\\x{10FFFF}]", true},
        {"an escaped bracket is no class", u"(?i)", u"\\[\\x{100}-\\x{10FFFF}]", false},
        {"a quoted class is no class", u"(?i)", u"\\Q[\\x{100}-\\x{10FFFF}]\\E", false},
        {"a comment is no class", u"(?i)", u"(?#[\\x{100}-\\x{10FFFF}])", false},
        {"an escaped hyphen is no range", u"(?i)", u"[\\x{100}\\-\\x{10FFFF}]", false},
        {"a trailing hyphen is no range", u"(?i)", u"[\\x{100}\\x{10FFFF}-]", false},
    };
    for (const auto& c : cases) {
        // Four wide classes are the most that validate.
        const std::u16string four = c.head + times(c.unit, 4);
        EXPECT_EQ(validate(four), 0) << c.what;
        const std::int32_t code = validate(four + c.unit);
        if (!c.counts) {
            EXPECT_EQ(code, 0) << c.what;
            continue;
        }
        // Bits 0–11 hold the error number and bits 12–23 the 0-based character position. For
        // "[\x{100}-\x{10FFFF}]", 20 characters, four is 4 + 80 = 84. The code carries position
        // 84, and the message, which counts from 1, says 85.
        const auto bits = static_cast<std::uint32_t>(code);
        EXPECT_EQ(bits & 0xFFF, 120u) << c.what; // PCRE2's "regular expression is too large"
        EXPECT_EQ((bits >> 12) & 0xFFF, characters(four)) << c.what; // at the fifth class
        EXPECT_EQ(std::u16string(DIDIDIRUVIDOZEV_Message(code)),
                  u"Fehler an Position " + decimal(characters(four) + 1) + u": zu groß")
            << c.what;
    }
}

// A pattern that validation refuses makes the match call answer 0, even though each of the five
// characters falls in every class. Four classes match and give 1.
TEST(ClassRanges, MatchingRefusesWhatValidationRefuses)
{
    const std::u16string wide = u"(?i)" + times(u"[\\x{100}-\\x{10FFFF}]", 5);
    const std::u16string name = u"\u0100\u0101\u0102\u0103\u0104";
    EXPECT_EQ(DIDIDIRUVIDOZEV_RegexMatch(name.c_str(), 5, wide.c_str(),
                                         static_cast<std::int32_t>(wide.size())),
              0);
    const std::u16string four = u"(?i)" + times(u"[\\x{100}-\\x{10FFFF}]", 4);
    EXPECT_EQ(DIDIDIRUVIDOZEV_RegexMatch(name.c_str(), 5, four.c_str(),
                                         static_cast<std::int32_t>(four.size())),
              1);
}

} // namespace
