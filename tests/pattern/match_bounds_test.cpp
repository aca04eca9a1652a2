// The pattern library's bounds: right answers where the work fits into a call's time, an
// undecided answer where it does not, and the clock read only where the step limit does not
// already bound the time.
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pattern/DIDIDIRUVIDOZEV.h"
#include "pattern/budget_clocks.h"
#include "pattern/compiled_pattern.h"
#include "pattern/match_calls.h"

namespace {

std::u16string repeat(std::u16string_view unit, std::size_t times)
{
    std::u16string text;
    for (std::size_t i = 0; i < times; ++i)
        text += unit;
    return text;
}

std::string narrow(const std::u16string& text)
{
    std::string out;
    for (const char16_t unit : text)
        out += unit < 0x80 ? static_cast<char>(unit) : '?';
    return out;
}

TEST(MatchBounds, PatternsThatBacktrackMuchAreStillDecided)
{
    // Each needs hundreds of thousands of steps at a start: within the step limit, which
    // alone decides here.
    const scoped_budget_clocks clocks(steps_alone());
    EXPECT_EQ(regex(u"holidaybeachsummer-2020", u"([a-z]+)*\\d+$"), 1);
    EXPECT_EQ(regex(u"holidaybeachsummer-2020x", u"([a-z]+)*\\d+$"), 0);
    for (const std::u16string& name : dated_names(40, 29))
        EXPECT_EQ(regex(name, u"([a-z]+)*\\d+$"), 1) << narrow(name);
}

TEST(MatchBounds, WorkBeyondTheBoundIsUndecided)
{
    struct undecided_case {
        const char* what;
        bool plain;
        std::u16string name;
        std::u16string pattern;
    };
    const std::vector<undecided_case> cases = {
        {"nested quantifier", false, repeat(u"a", 30) + u"!", u"(a+)+$"},
        {"nested quantifier on a long name", false, repeat(u"a", 254) + u"!", u"(a+)+$"},
        {"words that fail at the end", false,
         u"Urlaub am Strand mit Oma und Opa Sommer 2020 Teil (01231_)", u"(\\w+\\s?)+$"},
        {"a back-reference", false, repeat(u"ab", 120) + u"!", u"(.+)+\\1$"},
        {"plain stars", true, repeat(u"a", 254) + u"b", u"*a*a*a*a*a*a*a*a*a*a*a*a*a"},
    };
    for (const undecided_case& c : cases) {
        const std::int32_t answer = c.plain ? plain(c.name, c.pattern) : regex(c.name, c.pattern);
        EXPECT_EQ(answer, DIDIDIRUVIDOZEV_UNDECIDED) << c.what;
        EXPECT_NE(answer, 1) << c.what; // never taken for a match
    }
    // The same patterns still answer what they can decide.
    EXPECT_EQ(regex(repeat(u"a", 30), u"(a+)+$"), 1);
    EXPECT_EQ(plain(repeat(u"a", 255), u"*a*a*a*a*a*a*a*a*a*a*a*a*a"), 1);
}

// Lookaheads over \X at the limit: each step scans the rest of the name by graphemes, far
// more than the step limit allows for.
const std::u16string slow_step_pattern = [] {
    std::u16string pattern;
    while (pattern.size() + 24 <= DIDIDIRUVIDOZEV_MAX_LENGTH)
        pattern += u"(?=\\X*+$)";
    return pattern + u"a[ab]*+(?:x|y)";
}();

TEST(MatchBounds, ASlowStepPatternStopsWhenItsBudgetIsSpent)
{
    const std::u16string name(DIDIDIRUVIDOZEV_MAX_LENGTH, u'a');
    {
        // The clock is read before the work: a thread that has used its budget by the first
        // look stops there, after one read of its processor time past the start.
        const scoped_budget_clocks spent(
            stepping_clocks(std::chrono::seconds(1), std::chrono::seconds(1)));
        EXPECT_EQ(regex(name, slow_step_pattern), DIDIDIRUVIDOZEV_UNDECIDED);
        EXPECT_EQ(stepping.cpu_reads, 2);
    }
    // And with the real clocks (how long it takes is bench/pattern_bounds's to measure).
    EXPECT_EQ(regex(name, slow_step_pattern), DIDIDIRUVIDOZEV_UNDECIDED);
}

TEST(MatchBounds, TheClockIsReadOnlyWhereStepsAreNotBounded)
{
    struct clock_case {
        std::u16string pattern;
        bool start;         // before every start of a match
        std::size_t items;  // before these items
        bool every = false; // before every item, as PCRE2 could not take them elsewhere
    };
    const std::vector<clock_case> cases = {
        // Few steps at a start: at most one item repeated a varying count, no repeated group.
        {u"Strand.*Sommer", false, 0},
        {u"(?i)strand|sommer", false, 0},
        {u"(?:IMG|DSC)_\\d{4}", false, 0},
        {u"colou?r_\\d{4}", false, 0},
        {u"(?:IMG|DSC)_\\d++_\\w*+_.*", false, 0}, // possessive repeats give nothing back
        {u"\\Qa(?=b\\1\\E", false, 0},             // quoted: no lookahead, no back-reference
        // Anchored: one start, bounded by the step limit.
        {u"^(\\w+ ?)+\\d$", false, 0},
        {u"^(a+)+$|^b", false, 0},
        {u"\\A[a-z]+_\\d+", false, 0},
        // Many steps at each of many starts.
        {u"(a+)+$", true, 0},
        {u"[a-z]+_\\d+", true, 0},
        {u"(?:ab)*c", true, 0},
        {u"(?:a|a){20}", true, 0}, // a fixed count still multiplies the choices
        {u"a|b|c.*", true, 0},
        {u"(?m)^\\w+\\d+", true, 0},
        // Items whose one step does unbounded work.
        {u"(?=.*b)a", true, 1},
        {u"(?<=a)b(?!c)", true, 2},
        {u"(?x) (?= a ) b # (?=c)", true, 1}, // the comment is no item
        {u"^\\X+", false, 1},
        {u"(a)\\1", true, 1},
        {u"(?<n>a)\\k<n>", true, 1},
        {u"a(?R)?b", true, 1},
        {u"(a)(?-1)", true, 1},
        {u"(?i)(?-i:A)", false, 0}, // an option, not a call
        {u"(a)?(?(1)b|c)", true, 1},
        {u"\\p{Greek}+", true, 1},
        {u"[a-z]+[\\p{L}]+[äöü]", true, 2},
        {u"a(*SKIP)b", true, 1},
        // Settings that must open the pattern keep their place before the callouts.
        {u"(*UTF)(*LIMIT_MATCH=99)(?=a)a", true, 1},
        // Class ranges wide enough to make a compile slow: compiled once, clocked everywhere.
        {u"(?i)[\\x{100}-\\x{10FFFF}][\\x{100}-\\x{10FFFF}]", true, 0, true},
    };
    for (const clock_case& c : cases) {
        const pattern::compiled_pattern compiled(c.pattern, pattern::regex_options);
        ASSERT_TRUE(compiled.valid()) << narrow(c.pattern);
        EXPECT_EQ(compiled.every_item_clocked(), c.every) << narrow(c.pattern);
        EXPECT_EQ(compiled.start_clocked(255), c.start) << narrow(c.pattern);
        if (!c.every) {
            EXPECT_EQ(compiled.clocked_items(), c.items) << narrow(c.pattern);
        }
    }
}

TEST(MatchBounds, FewStepsAStartNeedTheClockOnlyBeyondAFileName)
{
    const pattern::compiled_pattern compiled(u"Strand.*Sommer", pattern::regex_options);
    EXPECT_FALSE(compiled.start_clocked(255));
    EXPECT_TRUE(compiled.start_clocked(256));
    // Both forms answer alike.
    const auto name = [](std::size_t length) {
        std::u16string text = u"Strand";
        text.resize(length - 6, u'x');
        return text + u"Sommer";
    };
    for (const std::size_t length : {std::size_t(20), std::size_t(255), std::size_t(256),
                                     std::size_t(DIDIDIRUVIDOZEV_MAX_LENGTH)}) {
        EXPECT_EQ(regex(name(length), u"Strand.*Sommer"), 1) << length;
        EXPECT_EQ(regex(name(length) + u"x", u"Strand.*Sommer$"), 0) << length;
    }
    const pattern::compiled_pattern anchored(u"^Strand.*Sommer", pattern::regex_options);
    EXPECT_FALSE(anchored.start_clocked(DIDIDIRUVIDOZEV_MAX_LENGTH));
}

TEST(MatchBounds, CalloutsLeaveTheAnswersAlone)
{
    struct answer_case {
        std::u16string name;
        std::u16string pattern;
        std::int32_t expected;
    };
    const std::vector<answer_case> cases = {
        {u"ab", u"a|b$", 1}, // a callout at the start of the first branch only
        {u"xb", u"a|b$", 1}, // is still read before the second
        {u"xbc", u"(?<=x)b(?=c)", 1},
        {u"ybc", u"(?<=x)b(?=c)", 0},
        {u"abab", u"^(ab)\\1$", 1},
        {u"abba", u"^(ab)\\1$", 0},
        {u"((a))", u"^(\\((?:[^()]|(?1))*\\))$", 1},
        {u"((a)", u"^(\\((?:[^()]|(?1))*\\))$", 0},
        {u"img_01", u"(*UTF)^img", 1},
        {u"xabc", u"(*UTF)(*NO_JIT)abc", 1},
        {u"xab", u"(*UTF)(*NO_JIT)abc", 0},
        {u"a(?=b", u"\\Qa(?=b", 1},
        {u"bar", u"(?x) b a r # (?=x)", 1},
        {u"Äpfel", u"(?i)^[äöü]", 1},
        {u"x", u"(?(?=x)x|y)", 1},
    };
    for (const answer_case& c : cases)
        EXPECT_EQ(regex(c.name, c.pattern), c.expected)
            << narrow(c.name) << " ~ " << narrow(c.pattern);
}

} // namespace
