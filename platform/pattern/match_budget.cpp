#include "match_budget.h"

#include <ctime>

namespace pattern {

namespace {

std::chrono::nanoseconds read_clock(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Set by tests only, before any thread matches.
budget_clocks current_clocks;

// The thread's processor time as last read, and the wall clock then. A match that starts
// while the coarse clock still shows that time counts from that reading: less than one of
// its ticks has passed, so the thread has used less than a tick since, and a scan of many
// quick names pays for the system call once a tick instead of once a name.
struct cpu_reading {
    std::chrono::nanoseconds wall{-1};
    std::chrono::nanoseconds cpu{};
    std::chrono::nanoseconds (*source)() = nullptr;
};
thread_local cpu_reading last_reading;

} // namespace

std::chrono::nanoseconds coarse_now()
{
    return read_clock(CLOCK_MONOTONIC_COARSE);
}

std::chrono::nanoseconds thread_cpu_now()
{
    return read_clock(CLOCK_THREAD_CPUTIME_ID);
}

budget_clocks replace_budget_clocks(const budget_clocks& clocks)
{
    const budget_clocks replaced = current_clocks;
    current_clocks = clocks;
    last_reading = {};
    return replaced;
}

match_budget::match_budget() : clocks_(current_clocks)
{
    const std::chrono::nanoseconds now = clocks_.wall();
    deadline_ = now + clocks_.budget;
    if (last_reading.wall != now || last_reading.source != clocks_.thread_cpu)
        last_reading = {now, clocks_.thread_cpu(), clocks_.thread_cpu};
    cpu_start_ = last_reading.cpu;
}

bool match_budget::spent_at(std::chrono::nanoseconds now)
{
    // The thread may have waited for a processor for most of that wall time: only the time
    // it ran counts.
    const std::chrono::nanoseconds used = clocks_.thread_cpu() - cpu_start_;
    if (used >= clocks_.budget)
        return true;
    deadline_ = now + (clocks_.budget - used);
    return false;
}

} // namespace pattern
