#pragma once
// The two match calls of the companion pattern library, as a pair of plain function pointers
// so that a test can put a recording fake in their place.

#include <cstdint>

#include "pattern/DIDIDIRUVIDOZEV.h"

// (name, name length, pattern, pattern length): NUL-terminated UTF-16, lengths in units
// without the terminator; 1 means a match, DIDIDIRUVIDOZEV_UNDECIDED that the library ran out
// of time before it knew, anything else none.
using PatternMatchCall = std::int32_t (*)(const char16_t*, std::int32_t, const char16_t*,
                                          std::int32_t);

struct PatternCalls {
    PatternMatchCall regex; // ordinal 1
    PatternMatchCall plain; // ordinal 2
};

inline constexpr PatternCalls LibraryPatternCalls{&DIDIDIRUVIDOZEV_RegexMatch,
                                                  &DIDIDIRUVIDOZEV_PlainMatch};
