#pragma once
// The companion pattern library: file-name matching by regular expression or plain
// pattern. Four C functions stand for the library's four ordinals. Text is UTF-16,
// NUL-terminated; lengths count UTF-16 units without the terminator.
//
// Every call bounds its work, whatever it is given, and uses at most 150 ms of its thread's
// processor time (the worst patterns known are measured by bench/pattern_bounds.cpp): a
// name or a pattern longer than DIDIDIRUVIDOZEV_MAX_LENGTH units is no match at once; a
// pattern whose character classes hold ranges so wide that compiling them
// case-insensitively would take long is refused before compiling, so that with the length
// limit the slowest compile accepted takes about 25 ms; a match then gets 50 ms of the
// calling thread's processor time, counted from the match itself, not from the compile
// (and, at every start position, as many backtracking steps as fit into that time), and one
// that runs out of them is undecided, DIDIDIRUVIDOZEV_UNDECIDED. Time the thread spends
// waiting for a processor does not count, so a busy machine gives the same answers as an
// idle one.
// A file name has at most 255 units, far inside all of these.

#include <cstdint>

// Only these four calls leave the shared library.
#define DIDIDIRUVIDOZEV_EXPORT __attribute__((visibility("default")))

// The longest name or pattern, in UTF-16 units, that the calls look at.
inline constexpr std::int32_t DIDIDIRUVIDOZEV_MAX_LENGTH = 4096;

// The answer of a match call that ran out of its time or steps before it was decided: not
// a match (only 1 is), but not known to be none either.
inline constexpr std::int32_t DIDIDIRUVIDOZEV_UNDECIDED = 2;

extern "C" {

// Ordinal 1: 1 when the regular expression matches somewhere in the name, 0 when it does
// not, DIDIDIRUVIDOZEV_UNDECIDED when the match ran out of time or steps. Case counts
// unless the pattern says (?i); ^ and $ anchor. A lone surrogate in the name never matches
// anything. An invalid pattern, a null pointer, a negative length and a name or a pattern
// longer than DIDIDIRUVIDOZEV_MAX_LENGTH give 0. The last pattern stays compiled per thread.
DIDIDIRUVIDOZEV_EXPORT std::int32_t DIDIDIRUVIDOZEV_RegexMatch(const char16_t* name,
                                                               std::int32_t name_length,
                                                               const char16_t* pattern,
                                                               std::int32_t pattern_length);

// Ordinal 2: 1 when the plain pattern matches the name, 0 when it does not,
// DIDIDIRUVIDOZEV_UNDECIDED when the match ran out of time or steps. Case never counts (Unicode
// case folding). `*` stands for any run of characters, `?` for exactly one; a pattern
// without them matches anywhere in the name, one with them must cover the whole name. A
// name or a pattern longer than DIDIDIRUVIDOZEV_MAX_LENGTH gives 0.
DIDIDIRUVIDOZEV_EXPORT std::int32_t DIDIDIRUVIDOZEV_PlainMatch(const char16_t* name,
                                                               std::int32_t name_length,
                                                               const char16_t* pattern,
                                                               std::int32_t pattern_length);

// Ordinal 3: 0 for a regular expression that ordinal 1 accepts, else
// 0xF0000000 | min(character position, 0xFFF) << 12 | (PCRE2 error number & 0xFFF).
// A null pointer or a negative length also gives a code with the top four bits set. A
// pattern longer than DIDIDIRUVIDOZEV_MAX_LENGTH gives error 188 (PCRE2's "pattern string
// too long") at the first character past the limit, capped like every position; one whose
// class ranges add up to more than four times Unicode gives error 120 ("too large") at the
// class that goes over.
DIDIDIRUVIDOZEV_EXPORT std::int32_t DIDIDIRUVIDOZEV_Validate(const char16_t* pattern,
                                                             std::int32_t pattern_length);

// Ordinal 4: the German message of an error code of ordinal 3, "Fehler an Position N: "
// (N in characters from 1) and a short description; valid until the next call on the same
// thread. The empty text for a code without the top four bits.
DIDIDIRUVIDOZEV_EXPORT const char16_t* DIDIDIRUVIDOZEV_Message(std::int32_t code);
}
