#pragma once
// The time one match may take: 50 ms of the calling thread's processor time, counted from
// the match's start, so that a busy machine, which runs the thread less often, gives the
// same answer as an idle one. The callouts read only the coarse wall clock, a few
// nanoseconds; the thread's processor time, a system call, is read when that clock passes
// its deadline, which then moves on by what is left of the budget.

#include <chrono>

namespace pattern {

inline constexpr std::chrono::milliseconds match_time_budget{50};

// The coarse monotonic clock: fine enough (a few milliseconds) to tell when the processor
// time is worth a look.
std::chrono::nanoseconds coarse_now();

// The processor time that the calling thread has used.
std::chrono::nanoseconds thread_cpu_now();

// The budget of a match and the clocks it reads.
struct budget_clocks {
    std::chrono::nanoseconds budget = match_time_budget;
    std::chrono::nanoseconds (*wall)() = &coarse_now;
    std::chrono::nanoseconds (*thread_cpu)() = &thread_cpu_now;
};

// Puts `clocks` in place for every match that starts from now on and gives back the ones
// it replaced; the calling thread's next match reads its processor time afresh. A test hook:
// no thread may be matching meanwhile.
budget_clocks replace_budget_clocks(const budget_clocks& clocks);

class match_budget {
public:
    // Starts counting now.
    match_budget();

    // True once the match has used its budget; read at every callout.
    bool spent()
    {
        const std::chrono::nanoseconds now = clocks_.wall();
        return now > deadline_ && spent_at(now);
    }

private:
    bool spent_at(std::chrono::nanoseconds now);

    budget_clocks clocks_;
    std::chrono::nanoseconds deadline_{}; // on the wall clock
    std::chrono::nanoseconds cpu_start_{};
};

} // namespace pattern
