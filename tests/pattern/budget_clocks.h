#pragma once
// Budgets and clocks a test sets for the pattern library's matches (pattern/match_budget.h),
// put back when the test ends.

#include <chrono>

#include "pattern/match_budget.h"

class scoped_budget_clocks {
public:
    explicit scoped_budget_clocks(const pattern::budget_clocks& clocks)
        : replaced_(pattern::replace_budget_clocks(clocks))
    {
    }
    ~scoped_budget_clocks() { pattern::replace_budget_clocks(replaced_); }
    scoped_budget_clocks(const scoped_budget_clocks&) = delete;
    scoped_budget_clocks& operator=(const scoped_budget_clocks&) = delete;

private:
    pattern::budget_clocks replaced_;
};

// A budget no match reaches: the answer is what the step limit decides, on any machine.
inline pattern::budget_clocks steps_alone()
{
    pattern::budget_clocks clocks;
    clocks.budget = std::chrono::hours(1);
    return clocks;
}

// Clocks that move on by a fixed step at every read: the wall clock as the callouts see it,
// and the processor time the matching thread has used.
struct stepping_time {
    std::chrono::nanoseconds wall_step{};
    std::chrono::nanoseconds cpu_step{};
    std::chrono::nanoseconds wall{};
    std::chrono::nanoseconds cpu{};
    int cpu_reads = 0;
};
inline stepping_time stepping;

inline pattern::budget_clocks stepping_clocks(std::chrono::nanoseconds wall_step,
                                              std::chrono::nanoseconds cpu_step)
{
    stepping = {wall_step, cpu_step};
    pattern::budget_clocks clocks;
    clocks.wall = [] { return stepping.wall += stepping.wall_step; };
    clocks.thread_cpu = [] {
        ++stepping.cpu_reads;
        return stepping.cpu += stepping.cpu_step;
    };
    return clocks;
}
