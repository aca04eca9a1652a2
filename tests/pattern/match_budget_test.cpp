// A match's time budget is the processor time its thread uses from the match's own start:
// neither a compile before it nor the time the thread waits for a processor counts.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pattern/DIDIDIRUVIDOZEV.h"
#include "pattern/budget_clocks.h"
#include "pattern/match_calls.h"

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(MatchBudget, OnlyTheThreadsProcessorTimeCounts)
{
    struct budget_case {
        const char* what;
        microseconds wall_step; // at every read of the wall clock
        microseconds cpu_step;  // at every read of the processor time
        std::u16string name;
        std::int32_t expected;
    };
    // Each start of ([a-z]+)*\d+$ on these names reads the clock, about twenty in all.
    const std::vector<budget_case> cases = {
        {"a thread that waits a second between two looks at the clock", seconds(1), microseconds(1),
         u"holidaybeachsummer-2020", 1},
        {"the same, a name that does not match", seconds(1), microseconds(1),
         u"holidaybeachsummer-2020x", 0},
        {"a thread that runs all that time", seconds(1), seconds(1), u"holidaybeachsummer-2020",
         DIDIDIRUVIDOZEV_UNDECIDED},
        {"no look at the processor time before the wall clock passes the budget", microseconds(0),
         seconds(1), u"holidaybeachsummer-2020", 1},
    };
    for (const budget_case& c : cases) {
        const scoped_budget_clocks clocks(stepping_clocks(c.wall_step, c.cpu_step));
        EXPECT_EQ(regex(c.name, u"([a-z]+)*\\d+$"), c.expected) << c.what;
    }
}

TEST(MatchBudget, TheCompileDoesNotCount)
{
    // Four caseless classes over all of Unicode take tens of milliseconds to compile, many
    // times this budget; the match itself takes microseconds.
    pattern::budget_clocks clocks;
    clocks.budget = milliseconds(1);
    const scoped_budget_clocks small(clocks);
    std::u16string four = u"(?i)";
    for (int i = 0; i < 4; ++i)
        four += u"[\\x{100}-\\x{10FFFF}]";
    EXPECT_EQ(regex(u"x", u"y"), 0); // another pattern kept, so the next call compiles
    EXPECT_EQ(regex(u"\u0100\u0101\u0102\u0103", four), 1);
}

TEST(MatchBudget, QuickMatchesReadTheProcessorTimeOnceATick)
{
    // The coarse clock stands still: a scan of quick names within one of its ticks.
    const scoped_budget_clocks clocks(stepping_clocks(microseconds(0), microseconds(1)));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(
            regex(u"IMG_" + std::u16string(1, char16_t(u'a' + i % 26)) + u"_2020", u"[a-z]+_\\d+"),
            1);
    EXPECT_EQ(stepping.cpu_reads, 1);
    stepping.wall += milliseconds(4);
    EXPECT_EQ(regex(u"IMG_x_2020", u"[a-z]+_\\d+"), 1);
    EXPECT_EQ(stepping.cpu_reads, 2);
}

} // namespace
