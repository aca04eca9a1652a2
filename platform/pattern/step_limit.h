#pragma once
// How many steps one start of a match may take. PCRE2 counts its match limit afresh at every
// start position, and a step of a pattern without clocked items (clock_points.h) costs at
// most a few nanoseconds plus about one per unit of the subject (a run of `.*` scanned and
// given back). The limit is what the slowest such step does in 40 ms, so a start that runs
// into it has had the whole time of a call, and the clock, read before every start, ends
// the call within the time budget after that.

#include <cstddef>
#include <cstdint>

namespace pattern {

inline constexpr std::uint64_t start_time_ns = 40'000'000;
inline constexpr std::uint64_t step_base_ns = 8;

constexpr std::uint32_t step_limit_for(std::size_t subject_length)
{
    return static_cast<std::uint32_t>(start_time_ns / (step_base_ns + subject_length));
}

} // namespace pattern
