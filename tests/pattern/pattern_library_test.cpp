// The companion pattern library through its four exported calls.
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "pattern/DIDIDIRUVIDOZEV.h"
#include "pattern/match_calls.h"

namespace {

// The top four bits that every error code from DIDIDIRUVIDOZEV_Validate carries. has_mark needs
// all four, so 0x70000000 and 0x8FFFFFFF count as unmarked.
constexpr std::uint32_t error_mark = 0xF0000000u;

// Passes the length in UTF-16 units, so an embedded NUL or a lone surrogate reaches the library as
// part of the pattern instead of ending it.
std::int32_t validate(const std::u16string& pattern)
{
    return DIDIDIRUVIDOZEV_Validate(pattern.c_str(), static_cast<std::int32_t>(pattern.size()));
}

// Copies the returned text at once, because the raw pointer is only relied on until the next
// DIDIDIRUVIDOZEV_Message call on the same thread.
std::u16string message(std::int32_t code)
{
    return DIDIDIRUVIDOZEV_Message(code);
}

// True only when all four top bits are set. A valid pattern's code of 0 is unmarked, while
// 0xF0001072 is marked.
bool has_mark(std::int32_t code)
{
    return (static_cast<std::uint32_t>(code) & error_mark) == error_mark;
}

std::string narrow(const std::u16string& text)
{
    std::string out;
    for (const char16_t unit : text)
        out += unit < 0x80 ? static_cast<char>(unit) : '?';
    return out;
}

struct match_case {
    const char* what;
    std::u16string name;
    std::u16string pattern;
    // 1 for a match, 0 for no match or a refused input, or DIDIDIRUVIDOZEV_UNDECIDED when the
    // search gives up.
    std::int32_t expected;
};

// Thirty 'a's and a final '!' make "(a+)+$" fail only after trying a vast number of ways to split
// the 'a's, so the case checks that matching stops instead of running on.
const std::u16string thirty_a_bang = std::u16string(30, u'a') + u"!";

// "abab...": long enough that a group repeated per character outgrows a small match stack.
std::u16string alternating(std::size_t length)
{
    std::u16string text;
    for (std::size_t i = 0; i < length; ++i)
        text += i % 2 == 0 ? u'a' : u'b';
    return text;
}

TEST(RegexMatch, Cases)
{
    // The cases run one after another on one thread. The two "(a+)+$" cases come in a row, so the
    // easy match also shows that an undecided search leaves the pattern usable. alternating(4096)
    // sits exactly at DIDIDIRUVIDOZEV_MAX_LENGTH.
    const std::vector<match_case> cases = {
        {"matches anywhere in the name", u"Mein_Strand_01", u"Strand", 1},
        {"case counts", u"Strand", u"strand", 0},
        {"(?i) ignores case", u"STRAND", u"(?i)strand", 1},
        {"(?i) folds beyond ASCII", u"ÄRGER", u"(?i)ärger", 1},
        {"^ anchors at the start", u"xab", u"^ab", 0},
        {"$ anchors at the end", u"abx", u"ab$", 0},
        {"empty name against ^$", u"", u"^$", 1},
        {"empty name against a letter", u"", u"x", 0},
        {"empty pattern matches", u"abc", u"", 1},
        {"invalid pattern is no match", u"(", u"(", 0},
        {"catastrophic pattern stops undecided", thirty_a_bang, u"(a+)+$",
         DIDIDIRUVIDOZEV_UNDECIDED},
        {"the same pattern still finds an easy match", std::u16string(30, u'a'), u"(a+)+$", 1},
        {"a character outside the BMP is one character", u"a\U0001F600b", u"^a.b$", 1},
        {"lone surrogate in the name: the rest still matches",
         u"ab\xD800"
         u"cd",
         u"cd$", 1},
        {"lone surrogate in the name is never matched",
         u"a\xDC00"
         u"b",
         u"^a.b$", 0},
        {"lone surrogate in the pattern is no match", u"a\xD800", u"a\xD800", 0},
        {"\\C is refused", u"ab", u"a\\Cb", 0},
        {"a group repeated over the longest name", alternating(4096), u"^(a|b)*$", 1},
        {"a NUL inside the name counts by length", std::u16string(u"a\0b", 3), u"^a\\x00b$", 1},
    };
    // c.what names the failing case in the output, since the loop body is shared by every case.
    for (const auto& c : cases)
        EXPECT_EQ(regex(c.name, c.pattern), c.expected) << c.what;
}

TEST(PlainMatch, Cases)
{
    // As these cases fix it: a pattern without ? or * matches any substring, ignoring case. Once a
    // wildcard appears, the whole name must match, with * for any run (even an empty one) and ?
    // for exactly one character. A surrogate pair or a lone surrogate counts as one character.
    // Case folding maps one character to one, so ß never becomes ss.
    const std::vector<match_case> cases = {
        {"substring anywhere, any case", u"Mein_Strand_01", u"strand", 1},
        {"prefix", u"Strand", u"str", 1},
        {"empty name", u"", u"x", 0},
        {"empty pattern", u"abc", u"", 1},
        {"? is exactly one character", u"IMG_01", u"img_??", 1},
        {"with a wildcard the whole name counts", u"img_001", u"img_??", 0},
        {"trailing star: starts with", u"img_photo", u"img*", 1},
        {"trailing star: not at the start", u"my_img", u"img*", 0},
        {"leading star: ends with", u"my_img", u"*IMG", 1},
        {"a run of stars", u"abc", u"a***c", 1},
        {"star covers nothing", u"ac", u"a*c", 1},
        {"regex characters are literal", u"a.b", u"a.b", 1},
        {"a dot is not a wildcard", u"axb", u"a.b", 0},
        {"brackets and parentheses are literal", u"[x](y", u"[x](y", 1},
        {"plus and backslash are literal", u"a+\\b", u"A+\\B", 1},
        {"umlauts fold", u"ÄRGER", u"ärg", 1},
        {"capital sharp s folds to sharp s", u"STRAẞE", u"straße", 1},
        {"simple folding: sharp s is not ss", u"STRASSE", u"straße", 0},
        {"long s folds to s", u"ſtrand", u"STRAND", 1},
        {"Kelvin sign folds to k", u"\u212Aelvin", u"kelvin", 1},
        {"? covers a character outside the BMP", u"a\U0001F600b", u"a?b", 1},
        {"? covers one unit of nothing else", u"a\U0001F600b", u"a??b", 0},
        {"* covers a lone surrogate",
         u"a\xD800"
         u"b",
         u"a*b", 1},
        {"? covers a lone surrogate",
         u"a\xDC00"
         u"b",
         u"A?B", 1},
        {"lone surrogate in the pattern never crashes", u"abc", u"a\xD800", 0},
        {"star pattern against an empty name", u"", u"*", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plain(c.name, c.pattern), c.expected) << c.what;
}

TEST(PatternCalls, NullPointersAndNegativeLengths)
{
    const char16_t* text = u"abc";
    // Each match call answers 0 for a null pointer or a negative length. A null pointer with
    // length 0 is refused too, so an empty string must come as a non-null pointer.
    EXPECT_EQ(DIDIDIRUVIDOZEV_RegexMatch(nullptr, 0, text, 3), 0);
    EXPECT_EQ(DIDIDIRUVIDOZEV_RegexMatch(text, 3, nullptr, 0), 0);
    EXPECT_EQ(DIDIDIRUVIDOZEV_RegexMatch(text, -1, text, 3), 0);
    EXPECT_EQ(DIDIDIRUVIDOZEV_RegexMatch(text, 3, text, -3), 0);
    EXPECT_EQ(DIDIDIRUVIDOZEV_PlainMatch(nullptr, 0, text, 3), 0);
    EXPECT_EQ(DIDIDIRUVIDOZEV_PlainMatch(text, 3, nullptr, 0), 0);
    EXPECT_EQ(DIDIDIRUVIDOZEV_PlainMatch(text, -2, text, 3), 0);
    EXPECT_EQ(DIDIDIRUVIDOZEV_PlainMatch(text, 3, text, -1), 0);
    // Validate reports the same bad inputs as a marked code, and Message still yields a non-empty
    // text for it.
    for (const std::int32_t code :
         {DIDIDIRUVIDOZEV_Validate(nullptr, 0), DIDIDIRUVIDOZEV_Validate(text, -1)}) {
        EXPECT_TRUE(has_mark(code));
        EXPECT_FALSE(message(code).empty());
    }
}

TEST(PatternCalls, KeptPatternFollowsTextNotPointer)
{
    // One buffer, read with two lengths: the kept pattern must be told apart by its text.
    const std::u16string buffer = u"ab";
    const std::u16string name = u"ac";
    // The second call passes the same address with length 1, meaning pattern "a", which does match
    // "ac". An answer of 0 there would mean the kept pattern was recognised by pointer rather than
    // by text.
    EXPECT_EQ(DIDIDIRUVIDOZEV_RegexMatch(name.c_str(), 2, buffer.c_str(), 2), 0);
    EXPECT_EQ(DIDIDIRUVIDOZEV_RegexMatch(name.c_str(), 2, buffer.c_str(), 1), 1);
    EXPECT_EQ(DIDIDIRUVIDOZEV_PlainMatch(name.c_str(), 2, buffer.c_str(), 2), 0);
    EXPECT_EQ(DIDIDIRUVIDOZEV_PlainMatch(name.c_str(), 2, buffer.c_str(), 1), 1);
    // Plain and regex keep their own patterns: "a.c" is literal for one, a wildcard for the other.
    EXPECT_EQ(plain(u"abc", u"a.c"), 0);
    EXPECT_EQ(regex(u"abc", u"a.c"), 1);
    EXPECT_EQ(plain(u"abc", u"a.c"), 0);
}

TEST(PatternCalls, ThreadsKeepTheirOwnPatterns)
{
    // Each thread counts wrong answers into its own int. It is passed with std::ref because
    // std::thread copies its arguments, and a copy would never reach the check after join.
    auto worker = [](std::u16string pattern, std::u16string hit, std::u16string miss, int& bad) {
        for (int i = 0; i < 2000; ++i) {
            bad += regex(hit, pattern) != 1;
            bad += regex(miss, pattern) != 0;
            // Builds "*" plus hit without its first unit, e.g. "*mg_42" from "img_42". This is an
            // ends-with pattern, so plain and regex calls alternate on each thread.
            bad += plain(hit, std::u16string(u"*").append(hit, 1)) != 1;
        }
    };
    int bad_one = 0;
    int bad_two = 0;
    std::thread one(worker, u"^img_\\d+$", u"img_42", u"img_x", std::ref(bad_one));
    std::thread two(worker, u"(?i)^strand", u"STRAND_1", u"my_strand", std::ref(bad_two));
    one.join();
    two.join();
    EXPECT_EQ(bad_one, 0);
    EXPECT_EQ(bad_two, 0);
}

TEST(PatternCalls, NamesAndPatternsOverTheLimitNeverMatch)
{
    constexpr std::size_t limit = DIDIDIRUVIDOZEV_MAX_LENGTH;
    // The limit counts UTF-16 units, and the cases below are built around 4096.
    ASSERT_EQ(limit, 4096u);
    // Patterns of a given length that match "a" and any run of 'a's with little work.
    const auto regex_of = [](std::size_t length) {
        std::u16string pattern = length % 2 == 0 ? u"^a" : u"a";
        while (pattern.size() < length)
            pattern += u"a?";
        return pattern;
    };
    // An 'a' followed by length−1 stars. With a wildcard present, the whole name must start with
    // 'a', which "a" does; length 1 is plain "a".
    const auto plain_of = [](std::size_t length) {
        std::u16string pattern(length, u'*');
        pattern.front() = u'a';
        return pattern;
    };
    struct limit_case {
        const char* what;
        std::u16string name;
        std::u16string regex_pattern;
        std::u16string plain_pattern;
        std::int32_t expected;
    };
    // The million-unit name has no 'j', so ".*a.*j.*c.*d" gives 0 whether the name is refused or
    // searched. The plain pattern "a" would match it, so that 0 comes from the length alone.
    const std::vector<limit_case> cases = {
        {"name at the limit", std::u16string(limit, u'a'), u"a", u"a", 1},
        {"name one unit over", std::u16string(limit + 1, u'a'), u"a", u"a", 0},
        {"name of a million units", std::u16string(1u << 20, u'a'), u".*a.*j.*c.*d", u"a", 0},
        {"pattern at the limit", u"a", regex_of(limit), plain_of(limit), 1},
        {"pattern one unit over", u"a", regex_of(limit + 1), plain_of(limit + 1), 0},
        {"pattern of a million units", u"a", regex_of(1u << 20), plain_of(1u << 20), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(regex(c.name, c.regex_pattern), c.expected) << c.what;
        EXPECT_EQ(plain(c.name, c.plain_pattern), c.expected) << c.what;
    }
    // A refused long pattern leaves the kept one alone: the next short call still answers.
    EXPECT_EQ(regex(u"ab", u"b$"), 1);
    // "b$" followed by 4096 spaces is 4098 units, over the limit.
    EXPECT_EQ(regex(u"ab", u"b$" + std::u16string(limit, u' ')), 0);
    EXPECT_EQ(regex(u"ab", u"b$"), 1);
}

struct validate_case {
    std::u16string pattern;
    int error;              // PCRE2's error number
    std::uint32_t position; // in characters from 0
};

// Each code holds PCRE2's error number in bits 0–11 and the position in bits 12–23, under the
// mark. The message shows the position plus one: position 3 reads "Fehler an Position 4: ".
TEST(Validate, ErrorCodesAndGermanMessages)
{
    const std::vector<validate_case> cases = {
        {u"(", 114, 1},      // ) missing
        {u"a)", 122, 1},     // unmatched )
        {u"[ab", 106, 3},    // ] missing
        {u"*a", 109, 0},     // nothing to repeat
        {u"a{3,1}", 104, 5}, // quantifier out of order
        {u"\\i", 103, 1},    // unknown escape
        {u"x{2,1}", 104, 5},
        // Positions count characters: two faces outside the BMP are two, not four.
        {u"\U0001F600\U0001F600(", 114, 3},
    };
    for (const auto& c : cases) {
        const std::int32_t code = validate(c.pattern);
        const auto bits = static_cast<std::uint32_t>(code);
        ASSERT_TRUE(has_mark(code)) << narrow(c.pattern);
        EXPECT_EQ(static_cast<int>(bits & 0xFFF), c.error) << narrow(c.pattern);
        EXPECT_EQ((bits >> 12) & 0xFFF, c.position) << narrow(c.pattern);
        const std::u16string text = message(code);
        // A single digit from u'1' suffices because every position in these cases is between 0 and
        // 5.
        const std::u16string prefix =
            u"Fehler an Position " + std::u16string(1, char16_t(u'1' + c.position)) + u": ";
        EXPECT_EQ(text.substr(0, prefix.size()), prefix) << narrow(text);
        // Our German description, never PCRE2's English one, for these common errors.
        EXPECT_GT(text.size(), prefix.size()) << narrow(text);
        EXPECT_EQ(text.find(u"missing"), std::u16string::npos) << narrow(text);
        EXPECT_EQ(text.find(u"quantifier"), std::u16string::npos) << narrow(text);
        // Short enough for the label beside the check box.
        EXPECT_LE(text.size(), 38u) << narrow(text);
    }
}

TEST(Validate, PatternsOverTheLimitAreTooLong)
{
    constexpr std::size_t limit = DIDIDIRUVIDOZEV_MAX_LENGTH;
    // Exactly 4096 units is still accepted; only a longer pattern is refused.
    EXPECT_EQ(validate(std::u16string(limit, u'a')), 0);
    struct too_long_case {
        const char* what;
        std::u16string pattern;
        std::uint32_t position; // characters from 0
        const char16_t* text;
    };
    std::u16string faces;
    // limit/2+1 gives 2049 faces, or 4098 units. The character count reaches 2049 only at the last
    // face, so the position reported is 2048.
    for (std::size_t i = 0; i < limit / 2 + 1; ++i)
        faces += u"😀";
    const std::vector<too_long_case> cases = {
        // Past 4095 characters the position is capped, like every position.
        {"one unit over", std::u16string(limit + 1, u'a'), 0xFFF,
         u"Fehler an Position 4096: zu lang"},
        {"a million units", std::u16string(1u << 20, u'('), 0xFFF,
         u"Fehler an Position 4096: zu lang"},
        // Positions count characters: 2048 faces fit, the 2049th does not.
        {"faces outside the BMP", faces, 2048, u"Fehler an Position 2049: zu lang"},
        {"a face across the limit", std::u16string(limit - 1, u'a') + u"😀", 0xFFF,
         u"Fehler an Position 4096: zu lang"},
    };
    for (const auto& c : cases) {
        // The "face across the limit" case is 4097 units but only 4096 characters. It is still
        // refused, with the position capped at 0xFFF.
        const std::int32_t code = validate(c.pattern);
        const auto bits = static_cast<std::uint32_t>(code);
        ASSERT_TRUE(has_mark(code)) << c.what;
        EXPECT_EQ(bits & 0xFFF, 188u) << c.what; // PCRE2's "pattern string too long"
        EXPECT_EQ((bits >> 12) & 0xFFF, c.position) << c.what;
        EXPECT_EQ(message(code), c.text) << c.what;
    }
}

TEST(Validate, AcceptsWhatMatchingAccepts)
{
    for (const std::u16string pattern : {u"", u"^img_0*[1-9]", u"(?i)strand", u"(a+)+$", u" "})
        EXPECT_EQ(validate(pattern), 0) << narrow(pattern);
    // What matching rejects, validation rejects too.
    for (const std::u16string pattern : {u"a\\Cb", u"a\xD800", u"\xDC00"}) {
        const std::int32_t code = validate(pattern);
        EXPECT_TRUE(has_mark(code)) << narrow(pattern);
        EXPECT_FALSE(message(code).empty());
    }
}

TEST(Validate, PositionIsCappedInTwelveBits)
{
    // The longest pattern, failing at its last character, position 4096.
    const std::int32_t code = validate(std::u16string(4095, u'a') + u"(");
    ASSERT_TRUE(has_mark(code));
    EXPECT_EQ((static_cast<std::uint32_t>(code) >> 12) & 0xFFF, 0xFFFu);
    EXPECT_EQ(static_cast<std::uint32_t>(code) & 0xFFF, 114u);
}

TEST(Message, EveryErrorIsShortGerman)
{
    // PCRE2's own texts are English sentences; every code, at the widest position, must
    // still fit the label beside the check box.
    std::vector<int> errors = {0, -3, -10, -21, 188, 0x7FE};
    for (int error = 101; error <= 199; ++error)
        errors.push_back(error);
    for (const int error : errors) {
        const std::uint32_t code = error_mark | 0xFFFu << 12 | (error & 0xFFF);
        const std::u16string text = message(static_cast<std::int32_t>(code));
        // "Fehler an Position 4096: " is exactly 25 characters, the widest prefix a code can
        // produce.
        EXPECT_EQ(text.substr(0, 25), u"Fehler an Position 4096: ") << error;
        EXPECT_LE(text.size(), 38u) << error << ": " << narrow(text);
    }
}

TEST(Message, CodesWithoutTheMarkGiveTheEmptyText)
{
    // 0x8FFFFFFF has all low bits set but only one mark bit, so it yields the empty text just like
    // 0.
    for (const std::uint32_t code : {0u, 1u, 0x70000000u, 0xE0000000u, 0x8FFFFFFFu})
        EXPECT_EQ(message(static_cast<std::int32_t>(code)), u"") << std::hex << code;
    // A marked code with a number PCRE2 does not know still gets a text.
    EXPECT_EQ(message(static_cast<std::int32_t>(0xF00007FEu)).substr(0, 22),
              u"Fehler an Position 1: ");
}

TEST(Message, TextStaysValidUntilTheNextCallOnTheSameThread)
{
    const std::int32_t first = validate(u"(");
    const std::u16string expected = message(first);
    // kept points into this thread's own buffer. The other thread's Message call must not
    // overwrite it, so the text is held per thread.
    const char16_t* kept = DIDIDIRUVIDOZEV_Message(first);
    std::thread other([] { DIDIDIRUVIDOZEV_Message(validate(u"[abc")); });
    other.join();
    EXPECT_EQ(std::u16string(kept), expected);
}

} // namespace
